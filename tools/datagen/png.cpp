/*
 * Writes a PNG by hand. Each row gets filter byte 0, all rows are deflated into one zlib stream at
 * level 9, and the result is wrapped in IHDR, IDAT and IEND chunks after the eight-byte signature.
 * chunk computes each CRC over the type and data it has just appended. Nothing depends on the time
 * or the path, so identical pixels give identical files.
 */
#include "png.h"

#include <zlib.h>

#include <cstdio>

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Big-endian, the byte order PNG uses for its integers.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Length, type, data and the CRC over type and data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    // Marks where the type starts, so the CRC leaves out the length field.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

} // namespace

bool png_write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // Rejects a buffer of the wrong size; 32 by 32 pixels needs 4096 bytes.
    if (rgba.size() != static_cast<size_t>(width) * height * 4)
        return false;
    // Every row starts with filter type 0 (none).
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
    }
    // compressBound gives a size compress2 can always fit into; packed_size comes back holding the
    // real length.
    uLongf packed_size = compressBound(raw.size());
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), raw.size(), 9) != Z_OK)
        return false;
    packed.resize(packed_size);

    std::vector<uint8_t> header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter method, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, and the result is false if either the write or
    // the close failed.
    return std::fclose(f) == 0 && ok;
}
