// Sound and MIDI files checked from their own bytes before Allegro loads them.
#include "content/sound_file.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/files.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t RIFF_HEADER = 12, CHUNK_HEADER = 8, FMT_BYTES = 16;
constexpr size_t VOC_BLOCK = 0x1A;  // first block after the 26-byte header
constexpr int MIDI_TRACKS_MAX = 32; // Allegro's track table

uint32_t le(const Bytes& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

uint32_t be(const Bytes& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + i];
    return v;
}

bool tag(const Bytes& b, size_t at, const char* text)
{
    size_t n = std::strlen(text);
    return b.size() >= at + n && std::memcmp(&b[at], text, n) == 0;
}

struct WavFormat {
    bool seen = false;
    uint32_t channels = 0, bits = 0;
};

bool fmt_fits(const Bytes& b, size_t at, uint32_t len, WavFormat& f)
{
    if (len < FMT_BYTES || le(b, at, 2) != 1) return false;
    f = {true, le(b, at + 2, 2), le(b, at + 14, 2)};
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16);
}

// Every chunk lies inside the file (so this walk and Allegro's see the same chunks), the format
// comes before the one data chunk, and the data holds whole frames, at least one.
bool wav_fits(const Bytes& b)
{
    if (!tag(b, 0, "RIFF") || !tag(b, 8, "WAVE")) return false;
    WavFormat f;
    bool data = false;
    for (size_t at = RIFF_HEADER; b.size() - at >= CHUNK_HEADER;) {
        uint32_t len = le(b, at + 4, 4);
        size_t body = at + CHUNK_HEADER;
        if (len > b.size() - body) return false;
        if (tag(b, at, "fmt ") && !fmt_fits(b, body, len, f)) return false;
        if (tag(b, at, "data")) {
            // Allegro reads 8-bit data by the chunk's byte count into whole frames: a stray byte
            // would land past the sample.
            uint32_t frame = f.channels * f.bits / 8;
            if (data || !f.seen || len < frame || len % frame != 0) return false;
            data = true;
        }
        at = body + len;
    }
    return data;
}

// One sound block of type 1 (8-bit) or 9 (8 or 16 bits, mono), its data inside the file.
bool voc_fits(const Bytes& b)
{
    if (!tag(b, 0, "Creative Voice File") || b.size() < VOC_BLOCK + 4) return false;
    uint32_t version = le(b, 0x16, 2), check = le(b, 0x18, 2), type = b[VOC_BLOCK];
    if ((version != 0x010A && version != 0x0114) || (check != 0x1129 && check != 0x111F)) return false;
    uint32_t len = le(b, VOC_BLOCK + 1, 3);
    if (len > b.size() - (VOC_BLOCK + 4)) return false;
    if (type == 1) return len > 2;
    if (type != 9 || len <= 12) return false;
    uint32_t bits = b[VOC_BLOCK + 4 + 4], channels = b[VOC_BLOCK + 4 + 5];
    return (bits == 8 || bits == 16) && channels == 1;
}

bool has_extension(const char* path, const char* ext)
{
    return ustricmp(get_extension(path), ext) == 0;
}

} // namespace

int sound_file_fits(const char* path)
{
    if (!has_extension(path, "wav") && !has_extension(path, "voc")) return 0;
    Bytes b = file_read_all(path, SOUND_FILE_BYTES_MAX);
    return has_extension(path, "wav") ? wav_fits(b) : voc_fits(b);
}

int sound_file_midi_fits(const char* path)
{
    Bytes b = file_read_all(path, SOUND_FILE_BYTES_MAX);
    if (!tag(b, 0, "MThd") || b.size() < 14 || be(b, 4, 4) != 6) return 0;
    uint32_t type = be(b, 8, 2), tracks = be(b, 10, 2);
    if (type > 1 || tracks < 1 || tracks > MIDI_TRACKS_MAX) return 0;
    size_t at = 14;
    for (uint32_t t = 0; t < tracks; ++t) {
        if (!tag(b, at, "MTrk") || b.size() - at < 8) return 0;
        uint32_t len = be(b, at + 4, 4);
        if (len > b.size() - at - 8) return 0;
        at += 8 + len;
    }
    return 1;
}
