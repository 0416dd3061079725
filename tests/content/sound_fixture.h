#pragma once
// Sound files made by the sound tests: WAV files written here, Ogg Vorbis files encoded from them with oggenc.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// A PCM WAV of `frames` frames: a sine of `hz` at `amplitude` (of full scale) on every channel.
inline std::vector<unsigned char> wav_bytes(int rate, int channels, int frames, int bits = 16, double amplitude = 0.5,
                                            double hz = 440)
{
    std::vector<unsigned char> b;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    uint32_t data = static_cast<uint32_t>(frames * channels * bits / 8);
    tag("RIFF");
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    tag("data");
    put(data, 4);
    for (int f = 0; f < frames; ++f) {
        double v = amplitude * std::sin(2 * M_PI * hz * f / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 16)
                put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
            else
                put(static_cast<uint32_t>(std::lround(128 + v * 127)), 1);
        }
    }
    return b;
}

// An Ogg Vorbis file at `path` made from a sine WAV; empty bytes when oggenc failed.
inline std::vector<unsigned char> make_ogg(const std::string& path, int rate, int channels, int frames, int serial = 1)
{
    std::string wav = path + ".wav";
    TempDirTest::write_bytes(wav, wav_bytes(rate, channels, frames));
    std::string cmd = "oggenc -Q --serial " + std::to_string(serial) + " -o '" + path + "' '" + wav + "'";
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::remove(wav.c_str());
    return TempDirTest::raw_bytes(path);
}
