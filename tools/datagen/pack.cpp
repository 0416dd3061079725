#include "pack.h"

#include <sys/stat.h>

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string pack_quote(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool pack_run(const std::string& command)
{
    int rc = std::system(command.c_str());
    if (rc != 0)
        std::fprintf(stderr, "datagen: command failed (%d): %s\n", rc, command.c_str());
    return rc == 0;
}

namespace {

uint32_t big_endian(const std::vector<unsigned char>& d, size_t at)
{
    return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}

bool tag_at(const std::vector<unsigned char>& d, size_t at, const char* tag)
{
    return at + 4 <= d.size() && std::memcmp(&d[at], tag, 4) == 0;
}

// The datafile tool stores a palette's padding bytes as it finds them in memory, which differs from
// run to run; zero them in an uncompressed datafile ("slh." "ALL." count, then properties and objects).
bool clear_palette_padding(std::vector<unsigned char>& d)
{
    if (!tag_at(d, 0, "slh.") || !tag_at(d, 4, "ALL.") || d.size() < 12)
        return false;
    size_t at = 12;
    for (uint32_t n = big_endian(d, 8); n > 0; n--) {
        while (tag_at(d, at, "prop")) {
            if (at + 12 > d.size())
                return false;
            at += 12 + big_endian(d, at + 8);
        }
        if (at + 12 > d.size())
            return false;
        uint32_t size = big_endian(d, at + 4);
        if (size != big_endian(d, at + 8) || at + 12 + size > d.size())
            return false;
        if (tag_at(d, at, "PAL "))
            for (size_t i = at + 12 + 3; i < at + 12 + size; i += 4)
                d[i] = 0;
        at += 12 + size;
    }
    return true;
}

bool read_file(const std::string& path, std::vector<unsigned char>& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// Writes the datafile stream (everything after the plain file's magic) compressed and encrypted.
bool write_packed(const std::vector<unsigned char>& d, const std::string& path, const std::string& password)
{
    packfile_password(password.c_str());
    PACKFILE* f = pack_fopen(path.c_str(), F_WRITE_PACKED);
    bool ok = f && pack_fwrite(&d[4], static_cast<long>(d.size() - 4), f) == static_cast<long>(d.size() - 4);
    if (f)
        ok = pack_fclose(f) == 0 && ok;
    packfile_password(nullptr);
    return ok;
}

} // namespace

bool pack_datafile(const std::string& dat_tool, const std::string& out, const std::vector<PackItem>& items,
                   const std::string& password)
{
    // The tool builds a plain datafile; the generator then compresses and encrypts it itself.
    std::string plain = out + ".plain", part = out + ".part";
    std::remove(plain.c_str());
    // One tool run per run of equal types; -n0 keeps the order in which objects are added,
    // -s1 drops the grabber's file dates so that the same input gives the same bytes.
    for (size_t i = 0; i < items.size();) {
        std::string cmd = pack_quote(dat_tool) + " -a -n0 -s1 -c0 -bpp 8 -t " + items[i].type + " " + pack_quote(plain);
        size_t j = i;
        for (; j < items.size() && items[j].type == items[i].type; j++)
            cmd += " " + pack_quote(items[j].file);
        if (!pack_run(cmd + " > /dev/null"))
            return false;
        i = j;
    }
    std::vector<unsigned char> data;
    if (!read_file(plain, data) || !clear_palette_padding(data)) {
        std::fprintf(stderr, "datagen: %s is not a plain datafile\n", plain.c_str());
        return false;
    }
    std::remove(plain.c_str());
    return write_packed(data, part, password) && std::rename(part.c_str(), out.c_str()) == 0;
}

void pack_make_dir(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}
