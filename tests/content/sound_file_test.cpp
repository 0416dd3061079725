// WAV, VOC and MIDI files whose headers tell the truth load; lying ones are refused before Allegro allocates.
#include "content/sound_file.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "content/sound_fixture.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put_le(Bytes& b, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Bytes joined end to end.
Bytes join(std::initializer_list<Bytes> pieces)
{
    Bytes b;
    for (const Bytes& p : pieces)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A chunk header, its length `len` little-endian (RIFF) or big-endian (MIDI), then `body` bytes of 0x55.
Bytes chunk(const char* id, uint32_t len, size_t body, bool big_endian = false)
{
    Bytes b(id, id + 4);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(len >> (big_endian ? 24 - 8 * i : 8 * i)));
    b.resize(8 + body, 0x55);
    return b;
}

Bytes midi_chunk(const char* id, uint32_t len, size_t body) { return chunk(id, len, body, true); }

// A copy of `b` with `n` bytes at `at` set to the little-endian `v`.
Bytes patched(Bytes b, size_t at, uint32_t v, int n)
{
    put_le(b, at, v, n);
    return b;
}

// The 26-byte header and one sound block of `type` whose 3-byte length is `len`, followed by `body` bytes;
// type 9 holds PCM of `bits` (codec 0 for 8 bits, 4 for 16).
Bytes voc(int type, uint32_t len, size_t body, int bits = 8, int channels = 1)
{
    std::string head = "Creative Voice File\x1a";
    Bytes b(head.begin(), head.end());
    b.resize(0x1A + 4 + body, 0x80);
    put_le(b, 0x14, 0x1A, 2);
    put_le(b, 0x16, 0x010A, 2);
    put_le(b, 0x18, 0x1129, 2);
    b[0x1A] = static_cast<unsigned char>(type);
    put_le(b, 0x1B, len, 3);
    if (type == 9 && body >= 12) {
        put_le(b, 0x1E, 11025, 4);
        b[0x1E + 4] = static_cast<unsigned char>(bits);
        b[0x1E + 5] = static_cast<unsigned char>(channels);
        put_le(b, 0x1E + 6, bits == 16 ? 4 : 0, 2);
    } else if (type == 1 && body >= 2) {
        b[0x1E] = 166; // 11 kHz
        b[0x1F] = 0;   // 8-bit PCM
    }
    return b;
}

Bytes midi(uint32_t type, uint32_t tracks, uint32_t track_len, size_t track_body)
{
    Bytes b = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<unsigned char>(type), 0, static_cast<unsigned char>(tracks),
        0,   96};
    for (uint32_t t = 0; t < tracks; ++t) {
        Bytes track = midi_chunk("MTrk", track_len, track_body);
        std::fill(track.begin() + 8, track.end(), 0);
        b.insert(b.end(), track.begin(), track.end());
    }
    return b;
}

class SoundFileTest : public TempDirTest {};

struct SoundCase {
    const char* name;
    Bytes bytes;
    int fits;
    int frames; // the loaded sample's length, when it fits
};

void expect_sound_cases(const std::vector<SoundCase>& cases)
{
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirTest::write_bytes(c.name, c.bytes);
        EXPECT_EQ(sound_file_fits(c.name), c.fits);
        if (!c.fits)
            continue;
        SAMPLE* s = load_sample(c.name);
        ASSERT_NE(s, nullptr); // what passes, Allegro loads
        EXPECT_EQ(s->len, static_cast<unsigned long>(c.frames));
        destroy_sample(s);
    }
}

TEST_F(SoundFileTest, OnlyFilesWhoseHeadersFitTheirBytesPass)
{
    const Bytes good16 = wav_bytes(11025, 2, 100), good8 = wav_bytes(8000, 1, 99, 8);
    Bytes data_too_long = good16, odd_stereo8 = wav_bytes(8000, 2, 10, 8), float_format = good16,
          three_channels = good16, deep = good16, no_format = good16, two_data = good16;
    put_le(data_too_long, 40, 0x7FFFFFF0, 4);
    put_le(odd_stereo8, 40, 19, 4); // 19 bytes: nine frames and a stray byte
    odd_stereo8.resize(odd_stereo8.size() - 1);
    put_le(float_format, 20, 3, 2);
    put_le(three_channels, 22, 3, 2);
    put_le(deep, 34, 24, 2);
    std::copy(no_format.begin() + 36, no_format.begin() + 40, no_format.begin() + 12); // "data" where "fmt " was
    two_data.insert(two_data.end(), good16.begin() + 36, good16.end());

    expect_sound_cases({
        {"a.wav", good16, 1, 100},
        {"b.WAV", good8, 1, 99},
        {"c.wav", data_too_long, 0, 0},
        {"d.wav", odd_stereo8, 0, 0},
        {"e.wav", float_format, 0, 0},
        {"f.wav", three_channels, 0, 0},
        {"g.wav", deep, 0, 0},
        {"h.wav", no_format, 0, 0},
        {"i.wav", two_data, 0, 0},
        {"j.wav", Bytes(good16.begin(), good16.begin() + 30), 0, 0},
        {"k.mp3", good16, 0, 0},
        {"v1.voc", voc(1, 102, 102), 1, 100},
        {"v2.voc", voc(9, 112, 112, 16), 1, 50},
        {"v3.voc", voc(1, 1, 1), 0, 0},
        {"v4.voc", voc(9, 5, 5), 0, 0},
        {"v5.voc", voc(1, 0xFFFFFF, 100), 0, 0},
        {"v6.voc", voc(9, 112, 112, 8, 2), 0, 0},
        {"v7.voc", voc(3, 10, 10), 0, 0},
    });
    EXPECT_EQ(sound_file_fits("missing.wav"), 0);
}

// Every RIFF chunk's data is padded to an even length. Allegro stops reading at the data chunk, but
// skips the chunks before it by their length alone, without the pad byte.
TEST_F(SoundFileTest, WavChunksArePaddedToEvenLengths)
{
    const Bytes odd8 = wav_bytes(8000, 1, 99, 8), pad = {0};
    const Bytes head = Bytes(odd8.begin(), odd8.begin() + 36), data = Bytes(odd8.begin() + 36, odd8.end());
    expect_sound_cases({
        {"odd_data_pad_list.wav", join({odd8, pad, chunk("LIST", 26, 26)}), 1, 99},
        {"odd_data_pad_odd_list.wav", join({odd8, pad, chunk("LIST", 25, 25), pad}), 1, 99},
        {"last_pad_missing.wav", join({odd8, pad, chunk("LIST", 25, 25)}), 1, 99},
        {"even_chunk_before_data.wav", join({head, chunk("LIST", 26, 26), data}), 1, 99},
        {"list_without_the_pad.wav", join({odd8, chunk("LIST", 26, 26)}), 0, 0},
        {"list_past_the_end.wav", join({odd8, pad, chunk("LIST", 26, 25)}), 0, 0},
        {"odd_data_past_the_end.wav", Bytes(odd8.begin(), odd8.end() - 1), 0, 0},
        {"odd_chunk_before_data.wav", join({head, chunk("LIST", 25, 25), pad, data}), 0, 0},
    });
}

// A VOC file is its header, then blocks of a type byte and a 3-byte length up to a terminator (type 0,
// no length). Allegro takes the first block at 0x1A, whatever the header's offset says, as PCM.
TEST_F(SoundFileTest, VocBlocksFollowTheirLayout)
{
    const Bytes sound = voc(1, 102, 102), end = {0};
    expect_sound_cases({
        {"terminated.voc", join({sound, end}), 1, 100},
        {"text_then_end.voc", join({sound, Bytes{5, 3, 0, 0, 'h', 'i', 0}, end, Bytes{1, 2, 3}}), 1, 100},
        {"newer_version.voc", patched(patched(sound, 0x16, 0x0114, 2), 0x18, 0x111F, 2), 1, 100},
        {"continued_past_the_end.voc", join({sound, Bytes{2, 50, 0, 0}, Bytes(49, 0x80)}), 0, 0},
        {"header_offset_elsewhere.voc", patched(sound, 0x14, 0x20, 2), 0, 0},
        {"check_word_wrong.voc", patched(sound, 0x18, 0x111F, 2), 0, 0},
        {"compressed_type_1.voc", patched(sound, 0x1F, 1, 1), 0, 0},
        {"compressed_type_9.voc", patched(voc(9, 112, 112, 16), 0x1E + 6, 2, 2), 0, 0},
        {"odd_16_bit_data.voc", voc(9, 113, 113, 16), 0, 0},
    });
}

TEST_F(SoundFileTest, MidiTracksMustBeThere)
{
    const Bytes two = midi(1, 2, 4, 4), one = midi(0, 1, 4, 4);
    const Bytes head = Bytes(two.begin(), two.begin() + 14), track = Bytes(two.begin() + 14, two.begin() + 26);
    Bytes long_header = join({head, Bytes{0, 0}, track, track});
    put_le(long_header, 4, 8u << 24, 4); // big-endian 8
    struct Case {
        const char* what;
        Bytes bytes;
        int fits;
    };
    const Case cases[] = {
        {"two tracks", two, 1},
        {"one track", one, 1},
        {"type 2", midi(2, 1, 4, 4), 0},
        {"33 tracks", midi(1, 33, 4, 4), 0},
        {"no tracks", midi(1, 0, 4, 4), 0},
        {"a track past the end", midi(1, 2, 0x7FFFFFFF, 4), 0},
        {"tracks longer than their bytes", midi(1, 2, 8, 4), 0},
        {"a RIFF file", Bytes{'R', 'I', 'F', 'F'}, 0},
        {"an unknown chunk after the tracks", join({two, midi_chunk("XFIH", 5, 5)}), 1},
        {"a track more than the header counts", join({one, track}), 1},
        {"an unknown chunk past the end", join({two, midi_chunk("XFIH", 6, 5)}), 0},
        {"an unknown chunk between the tracks", join({head, track, midi_chunk("XFIH", 5, 5), track}), 0},
        {"a track missing", join({head, track}), 0},
        {"a header longer than six bytes", long_header, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("m.mid", c.bytes);
        EXPECT_EQ(sound_file_midi_fits("m.mid"), c.fits);
        if (!c.fits)
            continue;
        MIDI* m = load_midi("m.mid");
        EXPECT_NE(m, nullptr);
        if (m)
            destroy_midi(m);
    }
}

} // namespace
