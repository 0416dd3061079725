#pragma once
// What the fuzz targets share: Allegro started headless once, and a scratch folder of their own as
// the working directory, holding the files the game is about to read. A folder named log.txt
// stands there so the game's log, which it cannot open, stays silent instead of growing forever.
#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fuzz {

inline std::string scratch_dir;

inline void remove_scratch()
{
    if (scratch_dir.empty())
        return;
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(scratch_dir, ignored);
}

// Once per process: Allegro without a display, 8-bit colour, the scratch folder made current.
inline void start()
{
    if (!scratch_dir.empty())
        return;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(8);
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    pattern += "/krestal_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0 || mkdir("log.txt", 0755) != 0) {
        std::perror("krestal fuzz: scratch folder");
        std::abort();
    }
    scratch_dir = pattern;
    std::atexit(remove_scratch);
}

// Replaces the file at `path` (inside the scratch folder) with the given bytes.
inline void write_file(const char* path, const unsigned char* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path);
        std::abort();
    }
}

// A broken promise of the code under test: reported like a crash so the input is kept.
inline void expect(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "krestal fuzz: %s\n", what);
    std::abort();
}

} // namespace fuzz
