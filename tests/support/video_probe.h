#pragma once
// Video and picture files read back by the ffprobe and ffmpeg programs, as a player would read them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Standard output of a shell command.
inline std::string command_output(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// ffprobe's compact lines for `entries` (e.g. "stream=codec_name,r_frame_rate"), one per stream or section.
inline std::string probe(const std::string& path, const std::string& entries)
{
    return command_output("ffprobe -v error -show_entries " + entries + " -of compact=p=0 '" + path + "'");
}

// The container's duration in seconds; -1 when unreadable.
inline double probe_duration(const std::string& path)
{
    const std::string d = probe(path, "format=duration");
    return d.rfind("duration=", 0) == 0 ? std::atof(d.c_str() + 9) : -1.0;
}

// Pictures of the file in RGB, w x h each: every frame whose number `pick` (an ffmpeg expression of n)
// selects, in order.
inline std::vector<std::vector<unsigned char>> decoded_rgb(const std::string& path, const std::string& pick, int w,
                                                           int h)
{
    const std::string bytes = command_output("ffmpeg -v error -i '" + path + "' -vf \"select='" + pick +
                                             "'\" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    const std::size_t size = std::size_t(w) * h * 3;
    std::vector<std::vector<unsigned char>> frames;
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
    return frames;
}

// Peak signal-to-noise ratio of two pictures of the same size, in dB over all colour channels.
inline double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    double squares = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); i++)
        squares += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mean = squares / double(std::max<std::size_t>(a.size(), 1));
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// The file's sound as interleaved stereo floats at 48 kHz.
inline std::vector<float> decoded_sound(const std::string& path)
{
    const std::string bytes = command_output("ffmpeg -v error -i '" + path + "' -vn -f f32le -ac 2 -ar 48000 -");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The loudest sample of the file's sound in dB below full scale; -100 when it has none or is silent.
inline double loudest_db(const std::string& path)
{
    const std::string log = command_output("ffmpeg -v info -i '" + path + "' -vn -af volumedetect -f null - 2>&1");
    const std::size_t at = log.find("max_volume: ");
    return at == std::string::npos ? -100.0 : std::atof(log.c_str() + at + 12);
}
