#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

uint32_t noise_state = 1;

float noise()
{
  noise_state = noise_state * 1103515245u + 12345u;
  return static_cast<float>((noise_state >> 9) & 0xffff) / 32768.0f - 1.0f;
}

double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds into w starting at sample `at`, wrapping past the end when `wrap` (for loops).
void add(Wave& w, size_t at, size_t i, float v, bool wrap)
{
  size_t p = at + i;
  if (p >= w.size()) {
    if (!wrap) return;
    p %= w.size();
  }
  w[p] += v;
}

enum class Osc { SINE, SQUARE, SAW, TRIANGLE };

float osc(Osc kind, double phase)
{
  double f = phase - std::floor(phase);
  switch (kind) {
  case Osc::SINE: return static_cast<float>(std::sin(2 * M_PI * f));
  case Osc::SQUARE: return f < 0.5 ? 0.6f : -0.6f;
  case Osc::SAW: return static_cast<float>(2 * f - 1) * 0.6f;
  case Osc::TRIANGLE: return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
  }
  return 0;
}

// A note with a short attack and exponential decay; `glide` multiplies the pitch per second.
void note(Wave& w, double start_s, double len_s, double hz, Osc kind, float vol, double decay,
          bool wrap, double glide = 1.0)
{
  size_t at = static_cast<size_t>(start_s * SYNTH_RATE), n = static_cast<size_t>(len_s * SYNTH_RATE);
  double phase = 0;
  for (size_t i = 0; i < n; i++) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double env = std::min(1.0, t * 400) * std::exp(-t * decay) * std::min(1.0, (len_s - t) * 200);
    phase += hz * std::pow(glide, t) / SYNTH_RATE;
    add(w, at, i, osc(kind, phase) * vol * static_cast<float>(env), wrap);
  }
}

void noise_hit(Wave& w, double start_s, double len_s, float vol, double decay, double smooth, bool wrap)
{
  size_t at = static_cast<size_t>(start_s * SYNTH_RATE), n = static_cast<size_t>(len_s * SYNTH_RATE);
  float low = 0;
  for (size_t i = 0; i < n; i++) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    low += static_cast<float>(smooth) * (noise() - low);
    add(w, at, i, low * vol * static_cast<float>(std::exp(-t * decay)), wrap);
  }
}

void kick(Wave& w, double s, bool wrap) { note(w, s, 0.25, 110, Osc::SINE, 1.0f, 14, wrap, 0.05); }
void snare(Wave& w, double s, bool wrap)
{
  noise_hit(w, s, 0.18, 0.55f, 22, 0.7, wrap);
  note(w, s, 0.1, 190, Osc::TRIANGLE, 0.3f, 30, wrap);
}
void hat(Wave& w, double s, bool wrap) { noise_hit(w, s, 0.05, 0.25f, 80, 1.0, wrap); }

Wave seconds(double s) { return Wave(static_cast<size_t>(s * SYNTH_RATE), 0.0f); }

Wave bell(int strikes)
{
  Wave w = seconds(0.25 * strikes + 1.0);
  for (int k = 0; k < strikes; k++)
    for (double ratio : {1.0, 2.76, 5.4, 8.93})
      note(w, k * 0.25, 1.0, 1320 * ratio, Osc::SINE, 0.5f / static_cast<float>(ratio), 4 + ratio, false);
  return w;
}

Wave cheer()
{
  Wave w = seconds(2.4);
  for (int i = 0; i < 140; i++) {  // claps at random moments
    double at = (noise() * 0.5 + 0.5) * 2.0;
    noise_hit(w, at, 0.04, 0.5f, 90, 0.8, false);
  }
  for (int i = 0; i < 5; i++)  // whistles and whoops
    note(w, 0.2 + i * 0.3, 0.5, 900 + 150 * i, Osc::SINE, 0.25f, 3, false, 1.6);
  noise_hit(w, 0, 2.4, 0.35f, 0.8, 0.15, false);
  return w;
}

Wave jump(double hz, double len)
{
  Wave w = seconds(len);
  note(w, 0, len, hz, Osc::TRIANGLE, 0.8f, 6, false, 4.0);
  note(w, 0, len * 0.6, hz * 2, Osc::SQUARE, 0.15f, 10, false, 4.0);
  return w;
}

// A springy hop: a sine that bends up with a wobble, and a soft click at take-off.
Wave spring(double hz, double len)
{
  Wave w = seconds(len);
  size_t n = w.size();
  double phase = 0;
  for (size_t i = 0; i < n; i++) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double f = hz * std::pow(3.0, t / len) * (1 + 0.06 * std::sin(2 * M_PI * 28 * t));
    phase += f / SYNTH_RATE;
    double env = std::min(1.0, t * 300) * std::exp(-t * 5) * std::min(1.0, (len - t) * 100);
    w[i] += static_cast<float>(std::sin(2 * M_PI * phase) * 0.8 * env);
  }
  noise_hit(w, 0, 0.02, 0.3f, 150, 0.6, false);
  return w;
}

// Pimsa's loop at 112 bpm over D, B minor, G, A: marimba melody, plucked bass, brushes.
Wave hopkin_loop()
{
  const double beat = 60.0 / 112.0;
  const int roots[4] = {62, 59, 55, 57};
  const int thirds[4] = {4, 3, 4, 4};
  const int melody[32] = {74, 78, 81, 78, 76, 74, 71, 74, 71, 74, 78, 74, 73, 71, 66, 69,
                          67, 71, 74, 79, 78, 76, 74, 71, 69, 73, 76, 81, 79, 76, 73, 69};
  Wave w = seconds(beat * 16);
  for (int bar = 0; bar < 4; bar++) {
    double b0 = bar * 4 * beat;
    int r = roots[bar];
    for (int q = 0; q < 4; q++) {
      note(w, b0 + q * beat, beat * 0.4, midi_hz(r - 24 + (q % 2 ? 7 : 0)), Osc::TRIANGLE, 0.55f, 7, true);
      noise_hit(w, b0 + q * beat + beat / 2, 0.09, q % 2 ? 0.22f : 0.12f, 35, 0.35, true);
    }
    for (int e = 0; e < 8; e++) {
      double at = b0 + e * beat / 2 + (e % 2 ? beat * 0.08 : 0.0); // a light swing
      note(w, at, beat * 0.45, midi_hz(melody[bar * 8 + e]), Osc::SINE, 0.32f, 11, true);
      note(w, at, beat * 0.2, midi_hz(melody[bar * 8 + e] + 12), Osc::SINE, 0.06f, 30, true);
    }
    for (int iv : {0, thirds[bar], 7})
      note(w, b0 + beat, beat * 0.3, midi_hz(r + iv), Osc::TRIANGLE, 0.1f, 12, true);
  }
  return w;
}

// Chords of the game loop: A minor, F, C, G, two bars each; bass, arpeggio and drums at 140 bpm.
Wave game_loop()
{
  const double beat = 60.0 / 140.0;
  const int roots[8] = {57, 57, 53, 53, 48, 48, 55, 55};
  const int thirds[8] = {3, 3, 4, 4, 4, 4, 4, 4};
  Wave w = seconds(beat * 32);
  for (int bar = 0; bar < 8; bar++) {
    double b0 = bar * 4 * beat;
    for (int q = 0; q < 4; q++) {
      if (q % 2 == 0) kick(w, b0 + q * beat, true);
      else snare(w, b0 + q * beat, true);
      hat(w, b0 + q * beat + beat / 2, true);
    }
    kick(w, b0 + 3.5 * beat, true);
    int r = roots[bar];
    for (int e = 0; e < 8; e++)
      note(w, b0 + e * beat / 2, beat / 2 * 0.9, midi_hz(r - 24 + (e % 4 == 3 ? 7 : 0)), Osc::SAW, 0.45f, 3, true);
    const int arp[4] = {0, thirds[bar], 7, 12};
    for (int s = 0; s < 16; s++)
      note(w, b0 + s * beat / 4, beat / 4, midi_hz(r + 12 + arp[(s + bar) % 4]), Osc::SQUARE, 0.16f, 9, true);
  }
  return w;
}

// The menu loop: slow pads and a bell melody at 96 bpm over C, A minor, F, G.
Wave menu_loop()
{
  const double beat = 60.0 / 96.0;
  const int roots[4] = {60, 57, 53, 55};
  const int thirds[4] = {4, 3, 4, 4};
  const int melody[16] = {76, 79, 84, 79, 76, 72, 76, 81, 77, 81, 84, 81, 79, 74, 71, 74};
  Wave w = seconds(beat * 16);
  for (int bar = 0; bar < 4; bar++) {
    double b0 = bar * 4 * beat;
    int r = roots[bar];
    for (int iv : {0, thirds[bar], 7})
      note(w, b0, 4 * beat, midi_hz(r + iv), Osc::TRIANGLE, 0.18f, 0.4, true);
    note(w, b0, 2 * beat, midi_hz(r - 12), Osc::SINE, 0.5f, 0.8, true);
    note(w, b0 + 2 * beat, 2 * beat, midi_hz(r - 12), Osc::SINE, 0.4f, 0.8, true);
    for (int q = 0; q < 4; q++) {
      note(w, b0 + q * beat, beat * 1.5, midi_hz(melody[bar * 4 + q]), Osc::SINE, 0.3f, 3, true);
      hat(w, b0 + q * beat + beat / 2, true);
    }
  }
  return w;
}

} // namespace

bool synth_write_wav(const std::string& path, const Wave& wave, float peak)
{
  float top = 1e-6f;
  for (float v : wave) top = std::max(top, std::fabs(v));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [f](uint32_t v) { for (int i = 0; i < 4; i++) std::fputc((v >> (8 * i)) & 0xff, f); };
  auto u16 = [f](uint32_t v) { std::fputc(v & 0xff, f), std::fputc((v >> 8) & 0xff, f); };
  uint32_t bytes = static_cast<uint32_t>(wave.size() * 2);
  std::fputs("RIFF", f), u32(36 + bytes), std::fputs("WAVEfmt ", f);
  u32(16), u16(1), u16(1), u32(SYNTH_RATE), u32(SYNTH_RATE * 2), u16(2), u16(16);
  std::fputs("data", f), u32(bytes);
  for (float v : wave) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v / top * peak * 32767))));
  return std::fclose(f) == 0;
}

Wave synth_effect(const std::string& name)
{
  noise_state = 1;
  Wave w;
  if (name == "ring") return bell(5);
  if (name == "cheer") return cheer();
  if (name == "splat") {
    w = seconds(0.45);
    noise_hit(w, 0, 0.45, 1.0f, 9, 0.12, false);
    note(w, 0, 0.3, 160, Osc::SINE, 0.8f, 10, false, 0.2);
  } else if (name == "step") {
    w = seconds(0.1);
    note(w, 0, 0.1, 140, Osc::SINE, 1.0f, 35, false, 0.3);
    noise_hit(w, 0, 0.03, 0.4f, 120, 0.5, false);
  } else if (name == "menu_change") {
    w = seconds(0.06);
    note(w, 0, 0.06, 880, Osc::SQUARE, 0.6f, 20, false);
  } else if (name == "menu_choose") {
    w = seconds(0.16);
    note(w, 0, 0.07, 660, Osc::SQUARE, 0.6f, 10, false);
    note(w, 0.07, 0.09, 990, Osc::SQUARE, 0.6f, 14, false);
  } else if (name == "jumplo") {
    return jump(220, 0.16);
  } else if (name == "jumpmed") {
    return jump(300, 0.2);
  } else if (name == "jumphi") {
    return jump(400, 0.28);
  } else if (name == "springlo") {
    return spring(180, 0.18);
  } else if (name == "springmed") {
    return spring(240, 0.24);
  } else if (name == "springhi") {
    return spring(320, 0.32);
  }
  return w;
}

Wave synth_game_music()
{
  noise_state = 7;
  return game_loop();
}

Wave synth_menu_music()
{
  noise_state = 9;
  return menu_loop();
}

Wave synth_hopkin_music()
{
  noise_state = 11;
  return hopkin_loop();
}
