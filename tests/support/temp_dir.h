#pragma once
// A fresh working directory per test, with Allegro started headless, for tests that write files.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

class TempDirTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }

    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
        char pattern[] = "/tmp/krestal_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override
    {
        ASSERT_EQ(chdir(old_dir), 0);
        const std::string rm = "rm -rf " + dir;
        ASSERT_EQ(system(rm.c_str()), 0);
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
    std::string dir;
    char old_dir[PATH_MAX];
};
