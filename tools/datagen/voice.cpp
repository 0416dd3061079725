#include "voice.h"

#include "pack.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Peaks stay below this after the encoder has had its way (it overshoots by a few tenths of a dB).
constexpr float CEILING = 0.78f;  // -2.2 dBFS

std::string number(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Trimmed, cleaned, shaped and compressed, then driven, widened and placed in a room by energy.
std::string treatment(const VoiceStyle& style, const VoiceCall& call)
{
  double e = call.energy;
  std::string fx = " silence 1 0.005 -45d reverse silence 1 0.005 -45d fade 0.04 reverse fade 0.004 norm -6";
  if (style.shift != 0) fx += " pitch " + std::to_string(style.shift);
  fx += " highpass 100 equalizer 220 1q 2.5 equalizer 3000 1.2q " + number(2 + 0.5 * e);
  fx += " compand 0.003,0.12 6:-60,-60,-40,-22,-20,-12,0,-7 -3";
  fx += " overdrive " + number(3 + 1.5 * e) + " 20 highpass 80";
  if (call.energy >= 7) fx += " chorus 0.6 0.9 25 0.4 0.25 2 -t";
  fx += " pad 0 " + number(0.25 + 0.03 * e) + " reverb " + std::to_string(std::min(100, style.room + 5 * call.energy)) +
        " 60 40 100 8 -7";
  if (call.extra) fx += std::string(" ") + call.extra;
  return fx + " reverse fade 0.12 reverse";  // the room dies away instead of stopping
}

} // namespace

namespace {

// Turns the gain down smoothly around every peak above the ceiling, looking a few milliseconds ahead
// and back; the gain at each sample never exceeds what that sample itself needs.
void limit(Wave& w)
{
  const size_t reach = 64, smooth = 32;
  std::vector<float> need(w.size()), hold(w.size());
  for (size_t i = 0; i < w.size(); i++) need[i] = std::min(1.0f, CEILING / std::max(std::fabs(w[i]), 1e-9f));
  for (size_t i = 0; i < w.size(); i++) {
    size_t from = i >= reach ? i - reach : 0, to = std::min(w.size(), i + reach + 1);
    hold[i] = *std::min_element(need.begin() + static_cast<long>(from), need.begin() + static_cast<long>(to));
  }
  for (size_t i = 0; i < w.size(); i++) {
    size_t from = i >= smooth ? i - smooth : 0, to = std::min(w.size(), i + smooth + 1);
    float sum = 0;
    for (size_t j = from; j < to; j++) sum += hold[j];
    w[i] *= sum / static_cast<float>(to - from);
  }
}

} // namespace

void voice_level(Wave& w, double loudness)
{
  // Limiting takes a little loudness away; a few rounds of gain and limiting settle on the target.
  for (int round = 0; round < 4; round++) {
    double now = voice_loudness(w.data(), w.size(), SYNTH_RATE);
    if (std::fabs(now - loudness) < 0.1) break;
    float gain = static_cast<float>(std::pow(10.0, (loudness - now) / 20));
    for (float& v : w) v *= gain;
    limit(w);
  }
}

double voice_loudness(const float* samples, size_t count, int rate)
{
  size_t window = std::min(count, static_cast<size_t>(rate * 2 / 5));
  if (window == 0) return -200;
  double sum = 0, best = 0;
  for (size_t i = 0; i < count; i++) {
    sum += static_cast<double>(samples[i]) * samples[i];
    if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
    if (i + 1 >= window) best = std::max(best, sum);
  }
  return 10 * std::log10(std::max(best / static_cast<double>(window), 1e-20));
}

bool voice_render(const VoiceStyle& style, const VoiceCall& call, const std::string& raw, const std::string& out)
{
  std::string ssml = "<speak><prosody range=\"x-high\">" + std::string(call.text) + "</prosody></speak>";
  std::string treated = out + ".treated.wav";
  Wave w;
  bool ok = pack_run("espeak-ng -m -v " + std::string(style.voice) + " -p " + std::to_string(call.pitch) + " -s " +
                     std::to_string(call.speed) + " -w " + pack_quote(raw) + " " + pack_quote(ssml)) &&
            pack_run("sox -R -D " + pack_quote(raw) + " -r 22050 -c 1 -b 16 " + pack_quote(treated) +
                     treatment(style, call) + " 2>/dev/null") &&
            synth_read_wav(treated, w);
  std::remove(treated.c_str());
  if (!ok) return false;
  voice_level(w, style.loudness);
  return synth_write_wav(out, w, 0);
}
