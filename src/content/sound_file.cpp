// Sound and MIDI files checked from their own bytes before Allegro loads them.
#include "content/sound_file.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t RIFF_HEADER = 12, CHUNK_HEADER = 8, FMT_BYTES = 16;
constexpr size_t VOC_FIRST_BLOCK = 0x1A; // Allegro reads the first block here, whatever the header's offset says
constexpr size_t VOC_BLOCK_HEADER = 4;   // type, then a 3-byte length
constexpr size_t VOC_TYPE_9_HEAD = 12;   // rate, bits, channels, codec and 4 reserved bytes before the samples
constexpr size_t MIDI_HEADER = 14;       // "MThd", its length (6) and format, track count and division
constexpr int MIDI_TRACKS_MAX = 32;      // Allegro's track table

uint32_t le(const Bytes& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

uint32_t be(const Bytes& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + i];
    return v;
}

bool tag(const Bytes& b, size_t at, const char* text)
{
    size_t n = std::strlen(text);
    return b.size() >= at + n && std::memcmp(&b[at], text, n) == 0;
}

// How a file's chunks are laid out: RIFF lengths are little-endian and odd data is followed by a
// pad byte; MIDI lengths are big-endian and unpadded.
enum class Chunks { RIFF, MIDI };

// Calls visit(header, body, length) for each chunk from `at` on, stopping when fewer bytes than a
// header are left; false when a length runs past the end of the file or `visit` refuses. The pad
// byte of the last chunk may be missing: nothing follows that it could shift.
template <class Visit>
bool chunks_fit(const Bytes& b, size_t at, Chunks layout, Visit visit)
{
    while (at + CHUNK_HEADER <= b.size()) {
        uint32_t len = layout == Chunks::RIFF ? le(b, at + 4, 4) : be(b, at + 4, 4);
        size_t body = at + CHUNK_HEADER;
        if (len > b.size() - body || !visit(at, body, len))
            return false;
        at = body + len + (layout == Chunks::RIFF ? len % 2 : 0);
    }
    return true;
}

struct WavFormat {
    bool seen = false;
    uint32_t channels = 0, bits = 0;
};

bool fmt_fits(const Bytes& b, size_t at, uint32_t len, WavFormat& f)
{
    if (len < FMT_BYTES || le(b, at, 2) != 1)
        return false;
    f = {true, le(b, at + 2, 2), le(b, at + 14, 2)};
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16);
}

// Allegro reads 8-bit data by the chunk's byte count into whole frames: a stray byte would land
// past the sample.
bool data_fits(const WavFormat& f, uint32_t len)
{
    uint32_t frame = f.channels * f.bits / 8;
    return f.seen && len >= frame && len % frame == 0;
}

// Every chunk lies inside the file, the format comes before the one data chunk, and the data holds
// whole frames, at least one. Allegro skips a chunk by its length without the pad byte and stops
// at the data, so an odd chunk before the data would lead its walk away from the file's; after the
// data, chunks only have to be there.
bool wav_fits(const Bytes& b)
{
    if (!tag(b, 0, "RIFF") || !tag(b, 8, "WAVE"))
        return false;
    WavFormat f;
    bool data = false;
    bool fits = chunks_fit(b, RIFF_HEADER, Chunks::RIFF, [&](size_t at, size_t body, uint32_t len) {
        if (tag(b, at, "data")) {
            if (data)
                return false;
            data = true;
            return data_fits(f, len);
        }
        if (data)
            return true;
        return len % 2 == 0 && (!tag(b, at, "fmt ") || fmt_fits(b, body, len, f));
    });
    return fits && data;
}

// Blocks from the first up to the terminator (type 0, no length) or the end of the file, each inside it.
bool voc_blocks_fit(const Bytes& b)
{
    for (size_t at = VOC_FIRST_BLOCK; at + VOC_BLOCK_HEADER <= b.size() && b[at] != 0;) {
        uint32_t len = le(b, at + 1, 3);
        if (len > b.size() - at - VOC_BLOCK_HEADER)
            return false;
        at += VOC_BLOCK_HEADER + len;
    }
    return true;
}

// The codec a type 9 block names for each sample size Allegro plays.
struct VocPcm {
    uint32_t bits, codec;
};
const VocPcm VOC_PCM[] = {{8, 0x0000}, {16, 0x0004}};

// Allegro takes the first block only: type 1 (rate and codec bytes, then 8-bit samples) or type 9
// (twelve bytes of format, then mono samples). It never reads the codec, so compressed data would
// load as noise.
bool voc_sound_fits(const Bytes& b)
{
    uint32_t type = b[VOC_FIRST_BLOCK], len = le(b, VOC_FIRST_BLOCK + 1, 3);
    size_t body = VOC_FIRST_BLOCK + VOC_BLOCK_HEADER;
    if (type == 1)
        return len > 2 && b[body + 1] == 0;
    if (type != 9 || len <= VOC_TYPE_9_HEAD)
        return false;
    uint32_t bits = b[body + 4], channels = b[body + 5], codec = le(b, body + 6, 2);
    for (const VocPcm& p : VOC_PCM)
        if (p.bits == bits && p.codec == codec)
            return channels == 1 && (len - VOC_TYPE_9_HEAD) % (bits / 8) == 0;
    return false;
}

// The header names its size and a check word (the version's complement plus 0x1234); Allegro knows
// two versions and reads the first block right after a header of the usual size.
bool voc_fits(const Bytes& b)
{
    if (!tag(b, 0, "Creative Voice File\x1A") || b.size() < VOC_FIRST_BLOCK + VOC_BLOCK_HEADER)
        return false;
    uint32_t size = le(b, 0x14, 2), version = le(b, 0x16, 2), check = le(b, 0x18, 2);
    if (size != VOC_FIRST_BLOCK || (version != 0x010A && version != 0x0114))
        return false;
    return check == ((~version + 0x1234) & 0xFFFF) && voc_blocks_fit(b) && voc_sound_fits(b);
}

bool has_extension(const char* path, const char* ext) { return ustricmp(get_extension(path), ext) == 0; }

} // namespace

int sound_file_fits(const char* path)
{
    if (!has_extension(path, "wav") && !has_extension(path, "voc"))
        return 0;
    Bytes b = file_read_all(path, SOUND_FILE_BYTES_MAX);
    return has_extension(path, "wav") ? wav_fits(b) : voc_fits(b);
}

int sound_file_midi_fits(const char* path)
{
    Bytes b = file_read_all(path, SOUND_FILE_BYTES_MAX);
    // Allegro reads six header bytes whatever the header's length says.
    if (!tag(b, 0, "MThd") || b.size() < MIDI_HEADER || be(b, 4, 4) != 6)
        return 0;
    uint32_t type = be(b, 8, 2), tracks = be(b, 10, 2);
    if (type > 1 || tracks < 1 || tracks > MIDI_TRACKS_MAX)
        return 0;
    // Allegro reads the counted tracks back to back; chunks after them are skipped.
    uint32_t seen = 0;
    bool fits = chunks_fit(b, MIDI_HEADER, Chunks::MIDI, [&](size_t at, size_t, uint32_t) {
        if (seen == tracks)
            return true;
        ++seen;
        return tag(b, at, "MTrk");
    });
    return fits && seen == tracks;
}
