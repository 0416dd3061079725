#include "hopkin_sounds.h"

#include "level.h"
#include "synth.h"
#include "voice.h"

#include <cmath>

namespace {

// Pimsa: a low, croaky voice in a small room, as loud as Gorvin's.
const VoiceStyle PIMSA{"en+m2", -300, 15, -16.0};

const Instrument BOING{Osc::FM, 0.003, 0.15, 0.35, 0.06, 0, 0, 0, 0, 2.5, 1.0, 3.0};
const Instrument MARIMBA{Osc::FM, 0.002, 0.35, 0, 0.15, 0, 0, 0, 0, 0, 4.0, 1.2};
const Instrument PLUCK_BASS{Osc::PLUCK, 0.002, 0.3, 0.2, 0.1, 900, 1.5, 0.2, 0, 0, 0, 0};
const Instrument BELL{Osc::SINE, 0.002, 0.25, 0, 0.1, 0, 0, 0, 0, 0, 0, 0};
const Instrument PAD{Osc::TRIANGLE, 0.2, 0.6, 0.5, 0.5, 1800, 0.3, 0.1, 7, 0.1, 0, 0};

// A springy hop: a wobbling tone swinging up, and a wet plop of the feet.
Wave hop(double hz, double len, double glide)
{
    Wave w = synth_seconds(len + 0.1);
    synth_note(w, 0, len * 0.7, hz, 0.8f, BOING, false, glide);
    synth_drum(w, 0, Drum::TOM, 0.35f, false, 1.6);
    return w;
}

Wave jump_low() { return hop(170, 0.16, 3.0); }
Wave jump_medium() { return hop(220, 0.24, 3.5); }
// The high jump adds a second spring an octave up, a little later.
Wave jump_high()
{
    Wave w = hop(280, 0.34, 4.0);
    synth_note(w, 0.06, 0.2, 560, 0.3f, BOING, false, 4.0);
    return w;
}

// Pimsa's loop at 112 bpm over D, Bm, G, A (twice, the second time with bells doubling the tune):
// marimba tune, plucked bass, soft pads, kick and brushes, with a light swing.
Wave music()
{
    const double beat = 60.0 / 112.0;
    const int roots[4] = {62, 59, 55, 57};
    const int thirds[4] = {4, 3, 4, 4};
    const int melody[32] = {74, 78, 81, 78, 76, 74, 71, 74, 71, 74, 78, 74, 73, 71, 66, 69,
                            67, 71, 74, 79, 78, 76, 74, 71, 69, 73, 76, 81, 79, 76, 73, 69};
    Wave w = synth_seconds(beat * 32);
    for (int bar = 0; bar < 8; bar++) {
        double b0 = bar * 4 * beat;
        int r = roots[bar % 4], lift = bar >= 4 ? 12 : 0;
        for (int q = 0; q < 4; q++) {
            synth_note(w, b0 + q * beat, beat * 0.45, synth_hz(r - 24 + (q % 2 ? 7 : 0)), 0.5f, PLUCK_BASS, true);
            synth_drum(w, b0 + q * beat, q % 2 ? Drum::RIM : Drum::KICK, q % 2 ? 0.25f : 0.5f, true);
            synth_drum(w, b0 + q * beat + beat * 0.58, Drum::SHAKER, 0.18f, true);
        }
        for (int iv : {0, thirds[bar % 4], 7})
            synth_note(w, b0, 3.5 * beat, synth_hz(r + iv), 0.08f, PAD, true);
        for (int e = 0; e < 8; e++) {
            double at = b0 + e * beat / 2 + (e % 2 ? beat * 0.08 : 0.0);
            int pitch = melody[(bar % 4) * 8 + e];
            synth_note(w, at, beat * 0.4, synth_hz(pitch), 0.35f, MARIMBA, true);
            if (lift)
                synth_note(w, at, beat * 0.3, synth_hz(pitch + lift), 0.08f, BELL, true);
        }
    }
    synth_reverb(w, 0.3, 0.2f, true);
    synth_soft_clip(w, 0.7f);
    return w;
}

struct Sound {
    const char* stem;
    VoiceCall call; // text null: made by `make` instead
    Wave (*make)();
    const char* type; // "SAMP" a ready sample, "DATA" an Ogg file
};

// In datafile order; ready samples and Ogg files alternate so that both kinds are used by real content.
const Sound SOUNDS[8] = {
    {"pimsa_jumplo", {nullptr, 0, 0, 0, nullptr}, jump_low, "SAMP"},
    {"pimsa_jumpmed", {nullptr, 0, 0, 0, nullptr}, jump_medium, "DATA"},
    {"pimsa_jumphi", {nullptr, 0, 0, 0, nullptr}, jump_high, "SAMP"},
    {"pimsa_greeting", {"Ribbit! Up we go!", 35, 150, 4, "overdrive 3"}, nullptr, "DATA"},
    {"pimsa_pause", {"Huh? A little rest?", 40, 140, 1, "overdrive 3"}, nullptr, "SAMP"},
    {"pimsa_death", {"Nooo-oo-oo!", 50, 110, 5, "bend 0.2,-700,0.9 overdrive 3"}, nullptr, "DATA"},
    {"pimsa_edge", {"Careful, careful!", 45, 190, 4, "tremolo 7 50 overdrive 3"}, nullptr, "DATA"},
    {"pimsa_music", {nullptr, 0, 0, 0, nullptr}, music, "DATA"},
};

bool make_wav(const Sound& s, const std::string& work_dir, const std::string& wav)
{
    if (s.call.text)
        return voice_render(PIMSA, s.call, work_dir + "/" + s.stem + "_raw.wav", wav);
    synth_seed(5);
    Wave w = s.make();
    bool is_music = s.make == music;
    if (!is_music)
        level_set(w, PIMSA.loudness - 3); // hops come often and sit under the voice
    return synth_write_wav(wav, w, is_music ? 0.8f : 0);
}

} // namespace

bool hopkin_sounds(const std::string& work_dir, std::vector<PackItem>& items)
{
    for (const Sound& s : SOUNDS) {
        std::string wav = work_dir + "/" + s.stem + ".wav", ogg = work_dir + "/" + s.stem + ".ogg";
        bool as_ogg = std::string(s.type) == "DATA";
        bool ok = make_wav(s, work_dir, wav) &&
                  (!as_ogg || pack_run("oggenc -Q -q 3 --serial 1 -o " + pack_quote(ogg) + " " + pack_quote(wav)));
        if (!ok)
            return false;
        items.push_back({as_ogg ? ogg : wav, s.type});
    }
    return true;
}
