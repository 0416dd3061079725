#pragma once
// Our own sound synthesis: oscillators with envelopes and filters, drums from noise, room and echo,
// all as 22050 Hz mono samples. Rendering into a loop wraps every tail past the end to the start,
// so that a looped piece runs on without a seam.
#include <cstdint>
#include <string>
#include <vector>

constexpr int SYNTH_RATE = 22050;
using Wave = std::vector<float>;

enum class Osc { SINE, TRIANGLE, SAW, SQUARE, PULSE, FM, PLUCK, NOISE };

// How a note sounds. Times in seconds, levels 0..1, cutoff in Hz (0: no filter).
struct Instrument {
    Osc osc;
    double attack, decay, sustain, release;
    double cutoff;     // lowpass cutoff when the envelope is at rest
    double cutoff_env; // extra cutoff, as a multiple of `cutoff`, at the envelope's peak
    double resonance;  // 0 (none) .. 0.9 (ringing)
    double detune;     // cents of a second oscillator above the first (0: one oscillator)
    double vibrato;    // depth in semitones at 5.5 Hz, fading in over the first half second
    double fm_ratio;   // FM: modulator frequency over carrier; PULSE: pulse width
    double fm_index;   // FM: modulation depth at the attack, settling to a third of it
};

enum class Drum { KICK, SNARE, CLAP, HAT, OPEN_HAT, CRASH, TOM, SHAKER, RIM };

// Seconds of silence.
Wave synth_seconds(double s);
// Frequency of a MIDI note number (69 = A 440 Hz).
double synth_hz(double note);
// Restarts the repeatable noise source; every sound seeds it so that it never depends on another.
void synth_seed(uint32_t seed);
// One value of the noise source, -1..1.
float synth_noise();

// Adds one note held for `len` seconds and then released; `glide` multiplies the pitch per second.
void synth_note(Wave& w, double start, double len, double hz, float vol, const Instrument& ins, bool wrap,
                double glide = 1.0);
// Adds one drum hit; `tune` scales the drum's pitch (toms, kicks).
void synth_drum(Wave& w, double start, Drum d, float vol, bool wrap, double tune = 1.0);
// Adds rising filtered noise over `len` seconds: the swell before a drop.
void synth_riser(Wave& w, double start, double len, float vol, bool wrap);

// Adds a room to the sound: `size` 0..1, `wet` the level of the reverberation. In a loop the room
// carries over the seam as it would in a repeated performance.
void synth_reverb(Wave& w, double size, float wet, bool loop);
// Adds repeats `delay` seconds apart, each `feedback` times the one before.
void synth_echo(Wave& w, double delay, float feedback, float wet, bool loop);
// Lowers the sound by up to `depth` right after each moment in `hits` (seconds), recovering over
// `recover` seconds: the pumping that lets the kick drum through a thick mix.
void synth_duck(Wave& w, const std::vector<double>& hits, float depth, double recover, bool loop);
// Adds `from` times `gain` into `into` (same length).
void synth_mix(Wave& into, const Wave& from, float gain);
// Rounds off peaks above `knee` (0..1) smoothly, keeping the sound under 1.
void synth_soft_clip(Wave& w, float knee);

// Writes 16-bit mono PCM WAV at SYNTH_RATE, peak-normalised to `peak` (0..1) or, with `peak` 0, as it is
// (clipped to full scale); false on failure.
bool synth_write_wav(const std::string& path, const Wave& wave, float peak = 0.9f);
// Reads a 16-bit mono PCM WAV written at SYNTH_RATE; false when it is anything else.
bool synth_read_wav(const std::string& path, Wave& wave);
