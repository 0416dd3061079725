#pragma once
// Temporary folders for tests that write files: a fresh folder under /tmp that goes with everything in
// it, and a fixture that works in one per test. No Allegro: the leaderboard server's tests use it too.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// A fresh folder under /tmp, removed with its contents at the latest when the object goes; path() is
// empty when no folder could be made.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/krestal_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Removes the folder now; false when that failed.
    bool remove()
    {
        const bool removed = path_.empty() || std::system(("rm -rf " + path_).c_str()) == 0;
        path_.clear();
        return removed;
    }

private:
    std::string path_;
};

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
        folder = std::make_unique<TempDir>();
        dir = folder->path();
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override
    {
        ASSERT_EQ(chdir(old_dir), 0);
        ASSERT_TRUE(folder->remove());
    }

    static void write_text(const std::string& path, const std::string& text)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

public:
    static void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        write_text(path, std::string(bytes.begin(), bytes.end()));
    }

    // A whole text file, such as the log; empty when there is none.
    static std::string read_text(const std::string& path)
    {
        const std::vector<unsigned char> bytes = raw_bytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // Whole file as stored on disk.
    static std::vector<unsigned char> raw_bytes(const std::string& path)
    {
        std::vector<unsigned char> bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return bytes;
    }

protected:
    std::unique_ptr<TempDir> folder;
    std::string dir; // the folder's path, the working directory during the test
    char old_dir[PATH_MAX];
};
