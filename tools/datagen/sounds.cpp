#include "sounds.h"

#include "pack.h"
#include "synth.h"

#include <cstdio>
#include <vector>

namespace {

// A spoken call: espeak-ng voice, pitch (0..99), speed (words per minute) and the sox effects after it.
struct Speech {
  const char* text;
  const char* voice;
  int pitch;
  int speed;
  const char* effects;
};

struct BankSound {
  const char* name;   // file name stem; the bank's datafile order is the alphabetical order of these
  Speech speech;      // text null: synthesised instead
};

const char* const HYPE = "gain -n -3 echo 0.8 0.7 45 0.25 gain -n -1";
const char* const BIG = "pitch -150 gain -n -3 echo 0.8 0.8 70 0.3 reverb 30 gain -n -1";

const BankSound BANK[22] = {
  {"aight", {"All right!", "en-us+m3", 55, 170, HYPE}},
  {"amazing", {"Amazing!", "en-us+m3", 70, 150, HYPE}},
  {"bg_beat", {nullptr, nullptr, 0, 0, nullptr}},
  {"bg_meny", {nullptr, nullptr, 0, 0, nullptr}},
  {"cheer", {nullptr, nullptr, 0, 0, nullptr}},
  {"extreme", {"Extreme!", "en-us+m3", 75, 150, HYPE}},
  {"fantastic", {"Fantastic!", "en-us+m3", 78, 150, HYPE}},
  {"gameover", {"Game over.", "en-us+m1", 30, 120, BIG}},
  {"good", {"Good!", "en-us+m3", 60, 160, HYPE}},
  {"great", {"Great!", "en-us+m3", 66, 160, HYPE}},
  {"hurryup", {"Hurry up!", "en-us+m3", 70, 190, HYPE}},
  {"menu_change", {nullptr, nullptr, 0, 0, nullptr}},
  {"menu_choose", {nullptr, nullptr, 0, 0, nullptr}},
  {"ring", {nullptr, nullptr, 0, 0, nullptr}},
  {"splat", {nullptr, nullptr, 0, 0, nullptr}},
  {"splendid", {"Splendid!", "en-us+m3", 80, 150, HYPE}},
  {"step", {nullptr, nullptr, 0, 0, nullptr}},
  {"super", {"Super!", "en-us+m3", 68, 160, HYPE}},
  {"sweet", {"Sweet!", "en-us+m3", 63, 160, HYPE}},
  {"tryagain", {"Try again!", "en-us+m3", 50, 150, HYPE}},
  {"unbelievable", {"Unbelievable!", "en-us+m3", 85, 150, HYPE}},
  {"wow", {"Wow!", "en-us+m3", 72, 140, HYPE}},
};

// Gorvin's own voice: small and quick.
struct CharacterSound {
  const char* file;
  Speech speech;
  const char* effect; // synthesised instead when set
};

const CharacterSound CHARACTER_SOUNDS[7] = {
  {"greeting.wav", {"Hi hi! Let's climb!", "en+f4", 90, 200, "pitch 500 gain -n -1"}, nullptr},
  {"edge.wav", {"Whoa, whoa!", "en+f4", 95, 220, "pitch 500 gain -n -1"}, nullptr},
  {"pause.wav", {"Hmm?", "en+f4", 85, 160, "pitch 500 gain -n -1"}, nullptr},
  {"death.wav", {"Aaaaaah!", "en+f4", 99, 120, "pitch 400 bend 0.1,-900,0.8 gain -n -1"}, nullptr},
  {"jumplo.wav", {nullptr, nullptr, 0, 0, nullptr}, "jumplo"},
  {"jumpmed.wav", {nullptr, nullptr, 0, 0, nullptr}, "jumpmed"},
  {"jumphi.wav", {nullptr, nullptr, 0, 0, nullptr}, "jumphi"},
};

// Pimsa's sounds in datafile order (16..23). Ready samples ("SAMP") and Ogg files ("DATA") alternate
// so that both kinds of sound object are used by real content.
struct HopkinSound {
  const char* stem;
  Speech speech;
  const char* effect; // synthesised instead when set
  const char* type;
};

const char* const CROAK = "pitch -250 overdrive 4 gain -n -1";

const HopkinSound HOPKIN_SOUNDS[8] = {
  {"pimsa_jumplo", {nullptr, nullptr, 0, 0, nullptr}, "springlo", "SAMP"},
  {"pimsa_jumpmed", {nullptr, nullptr, 0, 0, nullptr}, "springmed", "DATA"},
  {"pimsa_jumphi", {nullptr, nullptr, 0, 0, nullptr}, "springhi", "SAMP"},
  {"pimsa_greeting", {"Ribbit! Up we go!", "en+m2", 30, 150, CROAK}, nullptr, "DATA"},
  {"pimsa_pause", {"Huh? A little rest?", "en+m2", 35, 140, CROAK}, nullptr, "SAMP"},
  {"pimsa_death", {"Nooo-oo-oo!", "en+m2", 45, 110, "pitch -250 bend 0.2,-700,0.9 overdrive 4 gain -n -1"}, nullptr,
   "DATA"},
  {"pimsa_edge", {"Careful, careful!", "en+m2", 40, 190, CROAK}, nullptr, "DATA"},
  {"pimsa_music", {nullptr, nullptr, 0, 0, nullptr}, "music", "DATA"},
};

// Speaks into raw.wav, then runs the effects (repeatable noise, no dither) into out at 22050 Hz mono.
bool speak(const Speech& s, const std::string& raw, const std::string& out)
{
  std::string cmd = "espeak-ng -v " + std::string(s.voice) + " -p " + std::to_string(s.pitch) + " -s " +
                    std::to_string(s.speed) + " -w " + pack_quote(raw) + " " + pack_quote(s.text);
  if (!pack_run(cmd)) return false;
  return pack_run("sox -R -D " + pack_quote(raw) + " -r 22050 -c 1 -b 16 " + pack_quote(out) + " " +
                  s.effects + " 2>/dev/null");
}

Wave bank_wave(const std::string& name)
{
  if (name == "bg_beat") return synth_game_music();
  if (name == "bg_meny") return synth_menu_music();
  return synth_effect(name);
}

// Menu clicks are square waves and sound loud at full scale; they sit lower than the voices.
float bank_peak(const std::string& name)
{
  return name == "menu_change" || name == "menu_choose" ? 0.45f : 0.9f;
}

bool make_bank_sound(const BankSound& s, const std::string& dir, const std::string& ogg)
{
  std::string wav = dir + "/" + s.name + ".wav";
  bool ok = s.speech.text ? speak(s.speech, dir + "/" + s.name + "_raw.wav", wav)
                          : synth_write_wav(wav, bank_wave(s.name), bank_peak(s.name));
  // A fixed stream serial keeps the files the same from build to build.
  return ok && pack_run("oggenc -Q -q 1 --serial 1 -o " + pack_quote(ogg) + " " + pack_quote(wav));
}

} // namespace

bool sounds_bank(const std::string& out, const std::string& work_dir, const std::string& dat_tool,
                 const std::string& password)
{
  std::vector<PackItem> items;
  for (const BankSound& s : BANK) {
    std::string ogg = work_dir + "/" + s.name + ".ogg";
    if (!make_bank_sound(s, work_dir, ogg)) return false;
    items.push_back({ogg, "DATA"});
  }
  return pack_datafile(dat_tool, out, items, password);
}

bool sounds_character(const std::string& folder, const std::string& work_dir)
{
  for (const CharacterSound& s : CHARACTER_SOUNDS) {
    std::string path = folder + "/" + s.file;
    bool ok = s.effect ? synth_write_wav(path, synth_effect(s.effect), 0.7f)
                       : speak(s.speech, work_dir + "/gorvin_" + s.file, path);
    if (!ok) return false;
  }
  return true;
}

bool sounds_hopkin(const std::string& work_dir, std::vector<PackItem>& items)
{
  for (const HopkinSound& s : HOPKIN_SOUNDS) {
    std::string wav = work_dir + "/" + s.stem + ".wav", ogg = work_dir + "/" + s.stem + ".ogg";
    bool music = std::string(s.stem) == "pimsa_music";
    bool ok = s.effect ? synth_write_wav(wav, music ? synth_hopkin_music() : synth_effect(s.effect), 0.7f)
                       : speak(s.speech, work_dir + "/" + s.stem + "_raw.wav", wav);
    bool as_ogg = std::string(s.type) == "DATA";
    if (ok && as_ogg) ok = pack_run("oggenc -Q -q 2 --serial 1 -o " + pack_quote(ogg) + " " + pack_quote(wav));
    if (!ok) return false;
    items.push_back({as_ogg ? ogg : wav, s.type});
  }
  return true;
}
