// Frame sheet files checked byte by byte before Allegro's image loaders see them.
#include "content/sheet_file.h"

#include <allegro.h>

#include <cstdint>
#include <strings.h>
#include <vector>

#include "platform/files.h"

namespace {

constexpr long SHEET_FILE_BYTES_MAX = 32L << 20; // an 8-bit 4096x4096 sheet with room for headers

using Bytes = std::vector<unsigned char>;

// Reads little- or big-endian fields at an offset; reading past the end marks the view as short.
struct View {
    const Bytes& b;
    bool short_read = false;
    long byte(size_t at)
    {
        if (at >= b.size()) {
            short_read = true;
            return 0;
        }
        return b[at];
    }
    long le16(size_t at) { return byte(at) | byte(at + 1) << 8; }
    long be16(size_t at) { return byte(at) << 8 | byte(at + 1); }
    long le32(size_t at) { return static_cast<int32_t>(static_cast<uint32_t>(le16(at) | le16(at + 2) << 16)); }
    long be32(size_t at) { return static_cast<int32_t>(static_cast<uint32_t>(be16(at) << 16 | be16(at + 2))); }
};

bool sides_fit(long w, long h, int max_side) { return w >= 1 && w <= max_side && h >= 1 && h <= max_side; }

// 8 bits in one plane, and compressed rows for every line of the picture: Allegro leaves the
// pixels of missing rows as the allocator handed them over.
bool pcx_fits(View& v, int max_side)
{
    long w = v.le16(8) - v.le16(4) + 1, h = v.le16(10) - v.le16(6) + 1, line_bytes = v.le16(66);
    if (v.byte(0) != 10 || v.byte(3) != 8 || v.byte(65) != 1 || !sides_fit(w, h, max_side) || line_bytes < w)
        return false;
    size_t at = 128;
    for (long row = 0; row < h; ++row) {
        for (long x = 0; x < line_bytes;) {
            long packet = v.byte(at++);
            bool run = (packet & 0xc0) == 0xc0;
            x += run ? packet & 0x3f : 1;
            at += run ? 1 : 0;
            if (at > v.b.size())
                return false;
        }
    }
    return !v.short_read;
}

// Allegro's RLE8 decoder writes wherever the runs and jumps say: every run must stay inside its
// row, jumps inside the picture, and the stream must end before the file does.
bool bmp_rle8_fits(View& v, size_t at, long w, long h)
{
    long x = 0, row = h - 1;
    while (!v.short_read) {
        long count = v.byte(at), value = v.byte(at + 1);
        at += 2;
        if (count > 0) {
            x += count;
            if (x > w)
                return false;
        } else if (value == 0) {
            x = 0;
            if (--row < 0)
                return true;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            x += v.byte(at);
            row -= v.byte(at + 1);
            at += 2;
            if (x > w || row < 0)
                return false;
        } else {
            x += value;
            at += value + (value & 1);
            if (x > w || at > v.b.size())
                return false;
        }
    }
    return false;
}

// Windows or OS/2 header, 8 bits, bottom-up, uncompressed or RLE8, a palette of at most 256 entries.
bool bmp_fits(View& v, int max_side)
{
    long info = v.le32(14);
    bool os2 = info == 12;
    if (v.byte(0) != 'B' || v.byte(1) != 'M' || (!os2 && info != 40))
        return false;
    long w = os2 ? v.le16(18) : v.le32(18), h = os2 ? v.le16(20) : v.le32(22);
    long bits = os2 ? v.le16(24) : v.le16(28), compression = os2 ? 0 : v.le32(30);
    long entry = os2 ? 3 : 4, palette_start = 14 + info, data_start = v.le32(10);
    long colours = (data_start - palette_start) / entry;
    // Allegro reads as many palette entries as fit before the data offset, taken without a sign, then
    // skips whatever is left of a partial entry: the pixels start exactly at the data offset.
    if (bits != 8 || !sides_fit(w, h, max_side) || data_start < palette_start || colours > 256 || v.short_read)
        return false;
    size_t data = data_start;
    if (compression == 0)
        return data + ((w + 3) & ~3L) * h <= v.b.size(); // every row present
    return compression == 1 && bmp_rle8_fits(v, data, w, h);
}

// Colour-mapped 8-bit picture with a palette of at most 256 entries of 16, 24 or 32 bits; in the
// run-length form every packet stays inside its row (Allegro decodes row by row and overruns the
// last one otherwise). Allegro reads nothing at all for 15-bit entries: its pixels would start where
// this check saw the palette, so runs never checked could overrun the picture.
bool tga_fits(View& v, int max_side)
{
    long type = v.byte(2), first = v.le16(3), colours = v.le16(5), entry_bits = v.byte(7);
    long w = v.le16(12), h = v.le16(14);
    if (v.byte(1) != 1 || (type != 1 && type != 9) || v.byte(16) != 8)
        return false;
    if (first + colours > 256 || (entry_bits != 16 && entry_bits != 24 && entry_bits != 32))
        return false;
    if (!sides_fit(w, h, max_side) || v.short_read)
        return false;
    size_t at = 18 + v.byte(0) + colours * (entry_bits / 8);
    if (type == 1)
        return at + w * h <= v.b.size(); // every row present
    for (long row = 0; row < h; ++row) {
        for (long x = 0; x < w;) {
            long packet = v.byte(at++);
            long count = (packet & 0x7f) + 1;
            x += count;
            at += packet & 0x80 ? 1 : count;
            if (x > w)
                return false;
        }
    }
    return at <= v.b.size() && !v.short_read;
}

// One compressed plane row of `length` bytes at `*at`, every run inside the row and the BODY chunk.
bool byterun_row_fits(View& v, size_t* at, size_t end, long length)
{
    for (long x = 0; x < length;) {
        long n = v.byte((*at)++);
        long count = n < 128 ? n + 1 : n > 128 ? 257 - n : 0;
        x += count;
        *at += n < 128 ? count : n > 128 ? 1 : 0;
        if (x > length || *at > end)
            return false;
    }
    return true;
}

// Where Allegro stops reading a BODY of `rows` rows of `row_bytes` bytes that starts at `start`:
// it goes by the rows, not by the chunk's length. 0 when the rows do not fit in the chunk's `length`
// or a compressed run passes the end of its row.
size_t lbm_body_end(View& v, size_t start, long length, long rows, long row_bytes, bool compressed)
{
    if (!compressed)
        return rows * row_bytes <= length ? start + rows * row_bytes : 0;
    size_t at = start;
    for (long row = 0; row < rows; ++row) {
        if (!byterun_row_fits(v, &at, start + length, row_bytes))
            return 0;
    }
    return at;
}

// FORM of ILBM (or uncompressed PBM): BMHD first, rows that end on a word, every chunk inside the
// file, a palette of at most 256 entries, and compressed rows that stay inside their rows.
// Allegro reads chunks until it holds a palette and a picture; it reads a CMAP's whole 3-byte
// entries and no padding, and goes on after a BODY where its rows ended. The chunks are walked here
// the same way, so that every BODY it decodes is one checked here.
bool lbm_fits(View& v, int max_side)
{
    bool pbm = v.be32(8) == AL_ID('P', 'B', 'M', ' ');
    if (v.be32(0) != AL_ID('F', 'O', 'R', 'M') || (!pbm && v.be32(8) != AL_ID('I', 'L', 'B', 'M')))
        return false;
    if (v.be32(12) != AL_ID('B', 'M', 'H', 'D') || v.be32(16) != 20)
        return false;
    long w = v.be16(20), h = v.be16(22), depth = v.byte(28), compression = v.byte(30);
    if (!sides_fit(w, h, max_side) || depth < 1 || depth > 8 || compression > (pbm ? 0 : 1))
        return false;
    // Allegro's decoder runs past its buffers unless a row ends on a 16-bit word: a PBM row of odd
    // width, or an ILBM plane row of an odd number of bytes, is refused.
    if (pbm ? w % 2 : (w + 7) / 8 % 2)
        return false;
    const long rows = pbm ? h : h * depth, row_bytes = pbm ? w : ((w + 15) >> 4) << 1;
    bool palette = false, picture = false;
    for (size_t at = 40; !(palette && picture);) {
        if (at + 8 > v.b.size())
            return false;
        long id = v.be32(at), length = v.be32(at + 4);
        size_t start = at + 8;
        if (length < 0 || static_cast<size_t>(length) > v.b.size() - start)
            return false;
        if (id == AL_ID('C', 'M', 'A', 'P')) {
            if (length > 256 * 3)
                return false;
            at = start + length / 3 * 3;
            palette = true;
        } else if (id == AL_ID('B', 'O', 'D', 'Y')) {
            at = lbm_body_end(v, start, length, rows, row_bytes, compression);
            if (!at)
                return false;
            picture = true;
        } else {
            at = start + length + (length & 1);
        }
    }
    return !v.short_read;
}

struct Format {
    const char* extension;
    bool (*fits)(View&, int);
};

const Format FORMATS[] = {{"pcx", pcx_fits}, {"bmp", bmp_fits}, {"tga", tga_fits}, {"lbm", lbm_fits}};

} // namespace

int sheet_file_fits(const char* path, int max_side)
{
    const char* ext = get_extension(path);
    for (const Format& format : FORMATS) {
        if (strcasecmp(ext, format.extension) != 0)
            continue;
        Bytes bytes = file_read_all(path, SHEET_FILE_BYTES_MAX);
        View view{bytes};
        return !bytes.empty() && format.fits(view, max_side) && !view.short_read;
    }
    return 0;
}
