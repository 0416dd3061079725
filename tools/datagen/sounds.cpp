#include "sounds.h"

#include "effects.h"
#include "music.h"
#include "pack.h"
#include "synth.h"
#include "voice.h"

#include <vector>

namespace {

// The announcer: one excited voice in one hall for every call.
const VoiceStyle ANNOUNCER{"en-us+klatt4", 0, 20, -13.5};
// Gorvin: small and quick, heard close by.
const VoiceStyle GORVIN{"en-us+f4", 450, 10, -16.0};

struct BankSound {
  const char* name;  // file name stem; the bank's datafile order is the alphabetical order of these
  VoiceCall call;    // text null: synthesised instead
};

const VoiceCall SYNTHESISED{nullptr, 0, 0, 0, nullptr};

// The ten combo calls climb in pitch and energy from "Good!" to "Unbelievable!".
const BankSound BANK[22] = {
  {"aight", {"All right!", 52, 160, 4, nullptr}},
  {"amazing", {"Amazing!", 59, 145, 5, nullptr}},
  {"bg_beat", SYNTHESISED},
  {"bg_meny", SYNTHESISED},
  {"cheer", SYNTHESISED},
  {"extreme", {"Extreme!", 62, 145, 6, nullptr}},
  {"fantastic", {"Fantastic!", 65, 145, 7, nullptr}},
  {"gameover", {"Game over.", 30, 115, 3, nullptr}},
  {"good", {"Good!", 44, 150, 0, nullptr}},
  {"great", {"Great!", 50, 150, 2, nullptr}},
  {"hurryup", {"Hurry up!", 62, 185, 6, nullptr}},
  {"menu_change", SYNTHESISED},
  {"menu_choose", SYNTHESISED},
  {"ring", SYNTHESISED},
  {"splat", SYNTHESISED},
  {"splendid", {"Splendid!", 68, 140, 8, nullptr}},
  {"step", SYNTHESISED},
  {"super", {"Super!", 53, 150, 3, nullptr}},
  {"sweet", {"Sweet!", 47, 150, 1, nullptr}},
  {"tryagain", {"Try again!", 48, 150, 3, nullptr}},
  {"unbelievable", {"Unbelievable!", 72, 135, 9, nullptr}},
  {"wow", {"Wow!", 56, 140, 4, nullptr}},
};

struct CharacterSound {
  const char* file;
  VoiceCall call;      // text null: the named effect instead
  const char* effect;
};

const CharacterSound CHARACTER_SOUNDS[7] = {
  {"greeting.wav", {"Hi hi! Let's climb!", 85, 190, 3, nullptr}, nullptr},
  {"edge.wav", {"Whoa, whoa!", 92, 200, 4, "tremolo 9 60"}, nullptr},
  {"pause.wav", {"Huh? What's up?", 80, 170, 1, nullptr}, nullptr},
  {"death.wav", {"Aaaaaah!", 99, 110, 5, "bend 0.1,-900,0.6"}, nullptr},
  {"jumplo.wav", SYNTHESISED, "jumplo"},
  {"jumpmed.wav", SYNTHESISED, "jumpmed"},
  {"jumphi.wav", SYNTHESISED, "jumphi"},
};

Wave bank_wave(const std::string& name)
{
  if (name == "bg_beat") return music_game();
  if (name == "bg_meny") return music_menu();
  return effects_make(name);
}

// Menu clicks are square waves and sound loud at full scale; they sit lower than the voices.
// The music comes mixed to its own level (0: written as it is).
float bank_peak(const std::string& name)
{
  if (name == "bg_beat" || name == "bg_meny") return 0;
  return name == "menu_change" || name == "menu_choose" ? 0.45f : 0.9f;
}

bool make_bank_sound(const BankSound& s, const std::string& dir, const std::string& ogg)
{
  std::string wav = dir + "/" + s.name + ".wav";
  bool ok = s.call.text ? voice_render(ANNOUNCER, s.call, dir + "/" + s.name + "_raw.wav", wav)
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
    if (s.effect) {
      // The jumps come often and sit a little under the voice.
      Wave w = effects_make(s.effect);
      voice_level(w, GORVIN.loudness - 3);
      if (!synth_write_wav(path, w, 0)) return false;
      continue;
    }
    bool ok = voice_render(GORVIN, s.call, work_dir + "/gorvin_" + s.file, path);
    if (!ok) return false;
  }
  return true;
}
