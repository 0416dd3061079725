// Character datafiles checked byte by byte before Allegro's loader sees them.
#include "content/datafile_check.h"

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr long FILE_BYTES_MAX = 64L << 20;      // a character datafile as stored
constexpr long OBJECTS_MAX = 256;               // far more than palette, frames, sounds and music
constexpr long PROPERTY_MAX = 4096;             // bytes of one property string (names, origins)
constexpr long PROPERTIES_MAX = 16;             // properties of one object
constexpr long OBJECT_BYTES_MAX = 64L << 20;    // memory one object may ask for
constexpr long DATAFILE_BYTES_MAX = 128L << 20; // memory the whole datafile may ask for
constexpr long PACKED_MAGIC = AL_ID('s', 'l', 'h', '!');
constexpr long PLAIN_MAGIC = AL_ID('s', 'l', 'h', '.');

// Allegro's LZSS unpacker keeps a ring of 4096 bytes; the first 4078 start as zeros, the rest is
// unset until the first output bytes are written there. A reference copies 3 to 18 ring bytes.
constexpr size_t RING = 4096, LONGEST = 18, THRESHOLD = 2;

struct BitmapDepth {
    long bits;   // as written in the datafile; -32 carries alpha
    long stored; // bytes of one pixel in the file
    long memory; // bytes of one pixel once loaded
};

// The bitmap depths Allegro reads from a datafile.
const BitmapDepth BITMAP_DEPTHS[] = {{8, 1, 1}, {15, 2, 2}, {16, 2, 2}, {24, 3, 3}, {32, 3, 4}, {-32, 4, 4}};

// Unpacks `size` bytes at `in` as Allegro does, into at most `limit` bytes; false when a reference
// reads a ring entry not yet set (Allegro would hand back whatever memory held, so the loader could
// see other bytes than this check did) or the output passes the limit.
bool unpack(const unsigned char* in, size_t size, size_t limit, Bytes& out)
{
    Bytes ring(RING, 0);
    size_t at = 0, r = RING - LONGEST;
    unsigned flags = 0;
    auto put = [&](unsigned char c) {
        out.push_back(c);
        ring[r] = c;
        r = (r + 1) & (RING - 1);
    };
    out.clear();
    for (;;) {
        flags >>= 1;
        if (!(flags & 256)) {
            if (at >= size)
                return true;
            flags = in[at++] | 0xff00;
        }
        if (flags & 1) {
            if (at >= size)
                return true;
            put(in[at++]);
        } else {
            if (at + 2 > size)
                return true;
            size_t from = in[at] | (in[at + 1] & 0xf0) << 4, count = (in[at + 1] & 0x0f) + THRESHOLD + 1;
            at += 2;
            for (size_t k = 0; k < count; ++k) {
                size_t pos = (from + k) & (RING - 1);
                if (pos >= RING - LONGEST && out.size() <= pos - (RING - LONGEST))
                    return false;
                put(ring[pos]);
            }
        }
        if (out.size() > limit)
            return false;
    }
}

// Big-endian fields read in order; reading past the end marks the reader bad.
struct Reader {
    const Bytes& b;
    size_t at = 0;
    bool bad = false;
    long take(int bytes)
    {
        if (bad || b.size() - at < static_cast<size_t>(bytes)) {
            bad = true;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | b[at++];
        return bytes == 4 ? static_cast<int32_t>(v) : bytes == 2 ? static_cast<int16_t>(v) : static_cast<long>(v);
    }
    long be32() { return take(4); }
    long be16() { return take(2) & 0xffff; }
    bool skip(long bytes)
    {
        if (bad || bytes < 0 || b.size() - at < static_cast<size_t>(bytes))
            return !(bad = true);
        at += bytes;
        return true;
    }
};

bool side_fits(long side, int max_side) { return side >= 1 && side <= max_side; }

// Memory that the object's data asks for once loaded, from its size fields; -1 when a field is
// absurd or promises more data than the object holds.
long data_memory(long type, const Bytes& data, int max_side)
{
    Reader d{data};
    long size = static_cast<long>(data.size());
    if (type == DAT_BITMAP) {
        long bits = static_cast<int16_t>(d.be16()), w = d.be16(), h = d.be16();
        for (const BitmapDepth& depth : BITMAP_DEPTHS) {
            if (depth.bits != bits || !side_fits(w, max_side) || !side_fits(h, max_side))
                continue;
            return !d.bad && 6 + depth.stored * w * h <= size ? depth.memory * w * h : -1;
        }
        return -1;
    }
    if (type == DAT_SAMPLE) {
        long bits = static_cast<int16_t>(d.be16()); // negative: stereo
        d.be16();
        long length = d.be32();
        if (d.bad || (bits != 8 && bits != -8 && bits != 16 && bits != -16))
            return -1;
        long frame_bytes = (bits < 0 ? 2 : 1) * ((bits == 16 || bits == -16) ? 2 : 1);
        if (length < 0 || length > OBJECT_BYTES_MAX / frame_bytes || 8 + length * frame_bytes > size)
            return -1;
        return length * frame_bytes;
    }
    if (type == DAT_MIDI) {
        d.be16();
        for (int track = 0; track < 32; ++track) {
            if (!d.skip(d.be32()))
                return -1;
        }
    }
    return size;
}

// One object: a few short properties, a type that belongs in a character and its data, unpacked
// here when packed. Memory it asks for once loaded; -1 when unfit.
long object_memory(Reader& r, int max_side)
{
    long type = r.be32();
    for (int props = 0; type == DAT_PROPERTY && !r.bad; ++props) {
        r.be32();
        long size = r.be32();
        if (props >= PROPERTIES_MAX || size > PROPERTY_MAX || !r.skip(size))
            return -1;
        type = r.be32();
    }
    // Nested datafiles, fonts and other sprite kinds never belong in a character; DAT_END as a
    // type would match an empty slot of Allegro's type table, whose loader is null.
    const long refused[] = {DAT_FILE, DAT_FONT, DAT_END, DAT_C_SPRITE, DAT_XC_SPRITE, DAT_RLE_SPRITE};
    for (long kind : refused) {
        if (type == kind)
            return -1;
    }
    long stored = r.be32(), unpacked = r.be32(); // a negative unpacked size marks packed data
    size_t start = r.at;
    if (r.bad || stored > OBJECT_BYTES_MAX || !r.skip(stored))
        return -1;
    Bytes data;
    if (unpacked >= 0) {
        if (unpacked != stored)
            return -1;
        data.assign(r.b.begin() + start, r.b.begin() + r.at);
    } else if (-unpacked > OBJECT_BYTES_MAX || !unpack(&r.b[start], stored, -unpacked, data) ||
               static_cast<long>(data.size()) != -unpacked) {
        return -1;
    }
    return data_memory(type, data, max_side);
}

} // namespace

int datafile_check_fits(const char* path, int min_objects, int max_side)
{
    Bytes file = file_read_all(path, FILE_BYTES_MAX);
    if (file.size() < 4)
        return 0;
    long magic = Reader{file}.be32();
    Bytes plain;
    if (magic == PACKED_MAGIC) {
        if (!unpack(file.data() + 4, file.size() - 4, DATAFILE_BYTES_MAX, plain))
            return 0;
    } else if (magic == PLAIN_MAGIC) {
        plain.assign(file.begin() + 4, file.end());
    } else {
        return 0;
    }
    file.clear();
    Reader r{plain};
    long count = r.be32() == DAT_MAGIC ? r.be32() : 0;
    if (r.bad || count < min_objects || count > OBJECTS_MAX)
        return 0;
    long total = 0;
    for (long i = 0; i < count; ++i) {
        long memory = object_memory(r, max_side);
        total += memory;
        if (memory < 0 || total > DATAFILE_BYTES_MAX)
            return 0;
    }
    return 1;
}
