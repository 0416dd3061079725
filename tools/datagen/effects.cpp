#include "effects.h"

#include <cmath>

namespace {

const Instrument BELL_TONE{Osc::SINE, 0.002, 0.5, 0, 0.1, 0, 0, 0, 0, 0, 0, 0};
const Instrument BLIP{Osc::TRIANGLE, 0.004, 0.08, 0.3, 0.03, 0, 0, 0, 0, 0, 0, 0};
const Instrument CLICK{Osc::SQUARE, 0.001, 0.05, 0, 0.01, 3000, 0, 0, 0, 0, 0, 0};
const Instrument SPRING{Osc::FM, 0.003, 0.12, 0.4, 0.05, 0, 0, 0, 0, 0, 1.5, 2.5};
const Instrument SPARKLE{Osc::FM, 0.002, 0.15, 0, 0.06, 0, 0, 0, 0, 0, 2.0, 0.5};
const Instrument THUD{Osc::SINE, 0.001, 0.03, 0, 0.04, 0, 0, 0, 0, 0, 0, 0};
const Instrument WHISTLE{Osc::SINE, 0.05, 0.3, 0.6, 0.1, 0, 0, 0, 0, 0.4, 0, 0};

// Struck metal: inharmonic partials, the high ones dying first.
Wave bell(int strikes)
{
    Wave w = synth_seconds(0.25 * strikes + 1.0);
    for (int k = 0; k < strikes; k++)
        for (double ratio : {1.0, 2.76, 5.4, 8.93}) {
            if (1320 * ratio >= SYNTH_RATE / 2)
                continue; // above what the rate can carry: it would fold down
            Instrument partial = BELL_TONE;
            partial.decay = 1.2 / (1 + ratio);
            synth_note(w, k * 0.25, 0.9, 1320 * ratio, 0.5f / static_cast<float>(ratio), partial, false);
        }
    return w;
}

Wave cheer()
{
    Wave w = synth_seconds(2.8);
    for (int i = 0; i < 140; i++) // claps at random moments
        synth_drum(w, (synth_noise() * 0.5 + 0.5) * 1.9, Drum::CLAP, 0.35f, false);
    const double whoops[5][2] = {{1100, 1.6}, {850, 1.8}, {1400, 0.7}, {950, 1.7}, {1250, 1.5}}; // Hz, glide
    for (int i = 0; i < 5; i++)
        synth_note(w, 0.15 + i * 0.4, 0.3, whoops[i][0], 0.25f, WHISTLE, false, whoops[i][1]);
    Instrument crowd{Osc::NOISE, 0.3, 1.0, 0.5, 0.8, 900, 0.5, 0.1, 0, 0, 0, 0};
    synth_note(w, 0, 1.5, 1, 0.5f, crowd, false);
    return w;
}

Wave splat()
{
    Wave w = synth_seconds(0.6);
    Instrument mud{Osc::NOISE, 0.001, 0.1, 0, 0.2, 500, 4, 0.2, 0, 0, 0, 0};
    synth_note(w, 0, 0.2, 1, 1.0f, mud, false);
    synth_drum(w, 0, Drum::KICK, 0.8f, false, 1.0);
    return w;
}

// A soft thud of a foot on stone.
Wave step()
{
    Wave w = synth_seconds(0.12);
    synth_note(w, 0, 0.05, 150, 1.0f, THUD, false, 0.3);
    synth_drum(w, 0, Drum::RIM, 0.3f, false, 0.5);
    return w;
}

Wave clicks(std::initializer_list<double> tones)
{
    Wave w = synth_seconds(0.08 * static_cast<double>(tones.size()));
    double at = 0;
    for (double hz : tones)
        synth_note(w, at, 0.05, hz, 0.6f, CLICK, false), at += 0.07;
    return w;
}

Wave menu_change() { return clicks({880}); }
Wave menu_choose() { return clicks({660, 990}); }
Wave ring() { return bell(5); }

// The low jump: one short hop, a low blip bending up over a puff of the feet.
Wave jump_low()
{
    Wave w = synth_seconds(0.16);
    synth_note(w, 0, 0.1, 190, 0.9f, BLIP, false, 6.0);
    synth_drum(w, 0, Drum::SHAKER, 0.5f, false);
    return w;
}

// The medium jump: a spring, a wobbling tone swinging upward.
Wave jump_medium()
{
    Wave w = synth_seconds(0.32);
    Instrument spring = SPRING;
    spring.vibrato = 2.0;
    synth_note(w, 0, 0.22, 330, 0.8f, spring, false, 3.0);
    return w;
}

// The high jump: a long bright sweep with three rising sparkles on top.
Wave jump_high()
{
    Wave w = synth_seconds(0.55);
    Instrument sweep = BLIP;
    sweep.osc = Osc::SINE; // a triangle's overtones would fold down as it climbs
    synth_note(w, 0, 0.4, 420, 0.6f, sweep, false, 8.0);
    for (int k = 0; k < 3; k++)
        synth_note(w, 0.08 + k * 0.09, 0.08, synth_hz(84 + 4 * k), 0.3f, SPARKLE, false);
    synth_riser(w, 0, 0.35, 0.5f, false);
    return w;
}

} // namespace

Wave effects_make(const std::string& name)
{
    struct Effect {
        const char* name;
        Wave (*make)();
    };
    const Effect effects[] = {{"ring", ring},
                              {"cheer", cheer},
                              {"splat", splat},
                              {"step", step},
                              {"menu_change", menu_change},
                              {"menu_choose", menu_choose},
                              {"jumplo", jump_low},
                              {"jumpmed", jump_medium},
                              {"jumphi", jump_high}};
    synth_seed(1);
    for (const Effect& e : effects)
        if (name == e.name)
            return e.make();
    return {};
}
