#pragma once
// Our own sound synthesis: effects and the two music loops, note by note, as 22050 Hz mono samples.
#include <string>
#include <vector>

constexpr int SYNTH_RATE = 22050;
using Wave = std::vector<float>;

// Writes 16-bit mono PCM WAV at SYNTH_RATE, peak-normalised to `peak` (0..1); false on failure.
bool synth_write_wav(const std::string& path, const Wave& wave, float peak = 0.9f);
// Named effect ("ring", "splat", "cheer", "step", "menu_change", "menu_choose", "jumplo", "jumpmed",
// "jumphi", and the springy "springlo", "springmed", "springhi"); empty for an unknown name.
Wave synth_effect(const std::string& name);
// The in-game loop (bg_beat) and the menu loop (bg_meny); the end runs seamlessly into the start.
Wave synth_game_music();
Wave synth_menu_music();
// Pimsa's own loop: a bouncy marimba tune in D major over plucked bass and brushes.
Wave synth_hopkin_music();
