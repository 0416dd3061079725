// WAV, VOC and MIDI files whose headers tell the truth load; lying ones are refused before Allegro allocates.
#include "content/sound_file.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/sound_fixture.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put_le(Bytes& b, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The 26-byte header and one sound block of `type` whose 3-byte length is `len`, followed by `body` bytes.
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
    if (type == 9 && body >= 6) {
        put_le(b, 0x1E, 11025, 4);
        b[0x1E + 4] = static_cast<unsigned char>(bits);
        b[0x1E + 5] = static_cast<unsigned char>(channels);
    } else if (type == 1 && body >= 2) {
        b[0x1E] = 166; // 11 kHz
        b[0x1F] = 0;
    }
    return b;
}

Bytes midi(uint32_t type, uint32_t tracks, uint32_t track_len, size_t track_body)
{
    Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<unsigned char>(type), 0, static_cast<unsigned char>(tracks), 0, 96};
    for (uint32_t t = 0; t < tracks; ++t) {
        Bytes track = {'M', 'T', 'r', 'k', static_cast<unsigned char>(track_len >> 24), static_cast<unsigned char>(track_len >> 16),
                       static_cast<unsigned char>(track_len >> 8), static_cast<unsigned char>(track_len)};
        track.resize(8 + track_body, 0);
        b.insert(b.end(), track.begin(), track.end());
    }
    return b;
}

class SoundFileTest : public TempDirTest {};

TEST_F(SoundFileTest, OnlyFilesWhoseHeadersFitTheirBytesPass)
{
    const Bytes good16 = wav_bytes(11025, 2, 100), good8 = wav_bytes(8000, 1, 99, 8);
    Bytes data_too_long = good16, odd_stereo8 = wav_bytes(8000, 2, 10, 8), float_format = good16, three_channels = good16,
          deep = good16, no_format = good16, two_data = good16;
    put_le(data_too_long, 40, 0x7FFFFFF0, 4);
    put_le(odd_stereo8, 40, 19, 4); // 19 bytes: nine frames and a stray byte
    odd_stereo8.resize(odd_stereo8.size() - 1);
    put_le(float_format, 20, 3, 2);
    put_le(three_channels, 22, 3, 2);
    put_le(deep, 34, 24, 2);
    std::copy(no_format.begin() + 36, no_format.begin() + 40, no_format.begin() + 12); // "data" where "fmt " was
    two_data.insert(two_data.end(), good16.begin() + 36, good16.end());

    struct Case {
        const char* name;
        Bytes bytes;
        int fits;
    };
    const Case cases[] = {
        {"a.wav", good16, 1},           {"b.WAV", good8, 1},           {"c.wav", data_too_long, 0},
        {"d.wav", odd_stereo8, 0},      {"e.wav", float_format, 0},    {"f.wav", three_channels, 0},
        {"g.wav", deep, 0},             {"h.wav", no_format, 0},       {"i.wav", two_data, 0},
        {"j.wav", Bytes(good16.begin(), good16.begin() + 30), 0},       {"k.mp3", good16, 0},
        {"v1.voc", voc(1, 102, 102), 1}, {"v2.voc", voc(9, 112, 112, 16), 1}, {"v3.voc", voc(1, 1, 1), 0},
        {"v4.voc", voc(9, 5, 5), 0},     {"v5.voc", voc(1, 0xFFFFFF, 100), 0}, {"v6.voc", voc(9, 112, 112, 8, 2), 0},
        {"v7.voc", voc(3, 10, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(c.name, c.bytes);
        EXPECT_EQ(sound_file_fits(c.name), c.fits);
        if (!c.fits) continue;
        SAMPLE* s = load_sample(c.name);
        EXPECT_NE(s, nullptr); // what passes, Allegro loads
        if (s) destroy_sample(s);
    }
    EXPECT_EQ(sound_file_fits("missing.wav"), 0);
}

TEST_F(SoundFileTest, MidiTracksMustBeThere)
{
    struct Case {
        Bytes bytes;
        int fits;
    };
    const Case cases[] = {
        {midi(1, 2, 4, 4), 1},          {midi(0, 1, 4, 4), 1},       {midi(2, 1, 4, 4), 0},
        {midi(1, 33, 4, 4), 0},         {midi(1, 0, 4, 4), 0},       {midi(1, 2, 0x7FFFFFFF, 4), 0},
        {midi(1, 2, 8, 4), 0},          {Bytes{'R', 'I', 'F', 'F'}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        write_bytes("m.mid", cases[i].bytes);
        EXPECT_EQ(sound_file_midi_fits("m.mid"), cases[i].fits);
        if (!cases[i].fits) continue;
        MIDI* m = load_midi("m.mid");
        EXPECT_NE(m, nullptr);
        if (m) destroy_midi(m);
    }
}

} // namespace
