/*
 * Renders one spoken call: espeak-ng speaks the text wrapped in SSML into `raw`, sox runs an
 * effect chain built from the style and the call's energy into a temporary treated file, and that
 * file is read back, levelled and written to `out`. The three steps stop at the first failure.
 */
#include "voice.h"

#include "level.h"
#include "pack.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string number(double v)
{
    char text[32];
    // Two decimals keep the effect arguments short, e.g. energy 3 gives the 3000 Hz boost 2 +
    // 0.5*3 = "3.50".
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Trimmed, cleaned, shaped and compressed, then driven, widened and placed in a room by energy.
std::string treatment(const VoiceStyle& style, const VoiceCall& call)
{
    double e = call.energy;
    // Trims the leading silence, reverses to trim the trailing silence and fade out the end, then
    // reverses back and fades in.
    std::string fx = " silence 1 0.005 -45d reverse silence 1 0.005 -45d fade 0.04 reverse fade 0.004 norm -6";
    if (style.shift != 0)
        fx += " pitch " + std::to_string(style.shift);
    fx += " highpass 100 equalizer 220 1q 2.5 equalizer 3000 1.2q " + number(2 + 0.5 * e);
    fx += " compand 0.003,0.12 6:-60,-60,-40,-22,-20,-12,0,-7 -3";
    fx += " overdrive " + number(3 + 1.5 * e) + " 20 highpass 80";
    if (call.energy >= 7)
        fx += " chorus 0.6 0.9 25 0.4 0.25 2 -t";
    // The padding leaves room for the reverb tail. Reverberance grows 5 per energy step up to 100,
    // e.g. room 60 at energy 9 gives 105, which is held at 100.
    fx += " pad 0 " + number(0.25 + 0.03 * e) + " reverb " +
          std::to_string(std::min(100, style.room + 5 * call.energy)) + " 60 40 100 8 -7";
    if (call.extra)
        fx += std::string(" ") + call.extra;
    return fx + " reverse fade 0.12 reverse"; // the room dies away instead of stopping
}

} // namespace

bool voice_render(const VoiceStyle& style, const VoiceCall& call, const std::string& raw, const std::string& out)
{
    // Wide pitch swings throughout; the stressed syllable leans harder and longer as the energy rises.
    const char* stress = call.energy >= 5 ? "strong" : call.energy >= 2 ? "moderate" : "none";
    std::string ssml = "<speak><prosody range=\"x-high\"><emphasis level=\"" + std::string(stress) + "\">" + call.text +
                       "</emphasis></prosody></speak>";
    std::string treated = out + ".treated.wav";
    Wave w;
    bool ok = pack_run("espeak-ng -m -v " + std::string(style.voice) + " -p " + std::to_string(call.pitch) + " -s " +
                       std::to_string(call.speed) + " -w " + pack_quote(raw) + " " + pack_quote(ssml)) &&
              pack_run("sox -R -D " + pack_quote(raw) + " -r 22050 -c 1 -b 16 " + pack_quote(treated) +
                       treatment(style, call) + " 2>/dev/null") &&
              synth_read_wav(treated, w);
    // Deleted before `ok` is checked, so the treated file is removed whether or not a step failed.
    std::remove(treated.c_str());
    if (!ok)
        return false;
    level_set(w, style.loudness);
    // Peak 0 writes the samples as `level_set` left them, so normalising does not undo the
    // loudness.
    return synth_write_wav(out, w, 0);
}
