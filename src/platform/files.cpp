/*
 * Reads and writes whole files through POSIX calls. file_read_all opens a path only after
 * file_is_regular accepts it, and reads it only when its size fits the limit. file_write_replacing
 * fills a temporary sibling through write_all, syncs it, closes it and renames it over the target.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const TEMP_SUFFIX = ".tmp";

// Loops because write may take only part of the buffer. EINTR retries, while a zero or failing
// write returns false with part of the data possibly already written.
bool write_all(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

bool file_is_regular(const char* path)
{
    struct stat st;
    return path != nullptr && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<unsigned char> file_read_all(const char* path, long max_bytes)
{
    std::vector<unsigned char> bytes;
    FILE* f = file_is_regular(path) ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && size <= max_bytes && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(size);
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
                bytes.clear();
        }
    }
    std::fclose(f);
    return bytes;
}

bool file_write_replacing(const char* path, const std::vector<unsigned char>& bytes)
{
    const std::string temp = std::string(path) + TEMP_SUFFIX;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is always released, and its own
    // failure also counts against the save.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
