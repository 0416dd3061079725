#include "platform/files.h"

#include <cstdio>
#include <sys/stat.h>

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
