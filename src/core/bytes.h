#pragma once
// Little-endian int32 fields of the stored records, independent of the machine's byte order.
#include <cstdint>

inline void bytes_put_le32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t bytes_get_le32(const unsigned char* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
