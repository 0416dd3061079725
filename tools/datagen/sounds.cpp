#include "sounds.h"

#include "effects.h"
#include "level.h"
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

// What a sound of the bank is decides how it is made and its encoding quality.
enum class Kind { CALL, MUSIC, EFFECT };

// oggenc quality by Kind: the music gets more, since cymbals smear first.
const char* const QUALITY[3] = {"3", "4", "3"};

struct BankSound {
    const char* name; // file name stem; the bank's datafile order is the alphabetical order of these
    Kind kind;
    VoiceCall call;  // for calls
    double loudness; // for effects: dBFS as the calls are measured; frequent ones sit lower
};

const VoiceCall NO_CALL{nullptr, 0, 0, 0, nullptr};

// The ten combo calls climb in pitch and energy from "Good!" to "Unbelievable!".
const BankSound BANK[22] = {
    {"aight", Kind::CALL, {"All right!", 52, 160, 4, nullptr}, 0},
    {"amazing", Kind::CALL, {"Amazing!", 59, 145, 5, nullptr}, 0},
    {"bg_beat", Kind::MUSIC, NO_CALL, 0},
    {"bg_meny", Kind::MUSIC, NO_CALL, 0},
    {"cheer", Kind::EFFECT, NO_CALL, -14},
    {"extreme", Kind::CALL, {"Extreme!", 62, 145, 6, nullptr}, 0},
    {"fantastic", Kind::CALL, {"Fantastic!", 65, 145, 7, nullptr}, 0},
    {"gameover", Kind::CALL, {"Game over.", 30, 115, 3, nullptr}, 0},
    {"good", Kind::CALL, {"Good!", 44, 150, 0, nullptr}, 0},
    {"great", Kind::CALL, {"Great!", 50, 150, 2, nullptr}, 0},
    {"hurryup", Kind::CALL, {"Hurry up!", 62, 185, 6, nullptr}, 0},
    {"menu_change", Kind::EFFECT, NO_CALL, -18},
    {"menu_choose", Kind::EFFECT, NO_CALL, -17},
    {"ring", Kind::EFFECT, NO_CALL, -16},
    {"splat", Kind::EFFECT, NO_CALL, -13},
    {"splendid", Kind::CALL, {"Splendid!", 68, 140, 8, nullptr}, 0},
    {"step", Kind::EFFECT, NO_CALL, -19},
    {"super", Kind::CALL, {"Super!", 53, 150, 3, nullptr}, 0},
    {"sweet", Kind::CALL, {"Sweet!", 47, 150, 1, nullptr}, 0},
    {"tryagain", Kind::CALL, {"Try again!", 48, 150, 3, nullptr}, 0},
    {"unbelievable", Kind::CALL, {"Unbelievable!", 72, 135, 9, nullptr}, 0},
    {"wow", Kind::CALL, {"Wow!", 56, 140, 4, nullptr}, 0},
};

struct CharacterSound {
    const char* file;
    VoiceCall call; // text null: the named effect instead
    const char* effect;
};

const CharacterSound CHARACTER_SOUNDS[7] = {
    {"greeting.wav", {"Hi hi! Let's climb!", 85, 190, 3, nullptr}, nullptr},
    {"edge.wav", {"Whoa, whoa!", 92, 200, 4, "tremolo 9 60"}, nullptr},
    {"pause.wav", {"Huh? What's up?", 80, 170, 1, nullptr}, nullptr},
    {"death.wav", {"Aaaaaah!", 99, 110, 5, "bend 0.1,-900,0.6"}, nullptr},
    {"jumplo.wav", NO_CALL, "jumplo"},
    {"jumpmed.wav", NO_CALL, "jumpmed"},
    {"jumphi.wav", NO_CALL, "jumphi"},
};

Wave bank_wave(const BankSound& s)
{
    if (s.kind != Kind::MUSIC)
        return effects_make(s.name);
    return std::string(s.name) == "bg_beat" ? music_game() : music_menu();
}

bool make_bank_sound(const BankSound& s, const std::string& dir, const std::string& ogg)
{
    std::string wav = dir + "/" + s.name + ".wav";
    bool ok = false;
    if (s.kind == Kind::CALL) {
        ok = voice_render(ANNOUNCER, s.call, dir + "/" + s.name + "_raw.wav", wav);
    } else {
        Wave w = bank_wave(s);
        if (s.kind == Kind::EFFECT)
            level_set(w, s.loudness);
        ok = synth_write_wav(wav, w, 0); // the music comes mixed to its own level
    }
    // A fixed stream serial keeps the files the same from build to build.
    return ok && pack_run("oggenc -Q -q " + std::string(QUALITY[static_cast<int>(s.kind)]) + " --serial 1 -o " +
                          pack_quote(ogg) + " " + pack_quote(wav));
}

} // namespace

bool sounds_bank(const std::string& out, const std::string& work_dir, const std::string& dat_tool,
                 const std::string& password)
{
    std::vector<PackItem> items;
    for (const BankSound& s : BANK) {
        std::string ogg = work_dir + "/" + s.name + ".ogg";
        if (!make_bank_sound(s, work_dir, ogg))
            return false;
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
            level_set(w, GORVIN.loudness - 3);
            if (!synth_write_wav(path, w, 0))
                return false;
            continue;
        }
        bool ok = voice_render(GORVIN, s.call, work_dir + "/gorvin_" + s.file, path);
        if (!ok)
            return false;
    }
    return true;
}
