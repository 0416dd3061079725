#pragma once
// The game's own sound effects, voice calls and two pieces of music, loaded once at start-up.
struct SAMPLE;
struct DATAFILE;

constexpr int COMBO_VOICES = 10;
constexpr int SOUND_BANK_SLOTS = 22;

// Every slot is a sample or null (silent).
struct SoundBank {
    SAMPLE* combo_voice[COMBO_VOICES]; // smallest combo class first
    SAMPLE* game_music;                // in-game music when the character brings none
    SAMPLE* menu_music;                // front-end music
    SAMPLE* hurry_up;
    SAMPLE* game_over;
    SAMPLE* try_again;
    SAMPLE* aight;
    SAMPLE* ring;
    SAMPLE* splat;
    SAMPLE* cheer;
    SAMPLE* step;
    SAMPLE* menu_change;
    SAMPLE* menu_choose;
};

extern SoundBank sound_bank;          // filled by sound_bank_load at start-up, emptied by sound_bank_free at shutdown
extern void (*sound_bank_progress)(); // steps the loading bar while the bank loads, when start-up gives one

// Fills every slot it can from data/sfx13.dat, or from the WAV files under sfx/ when that cannot
// be loaded; always completes.
void sound_bank_load();
// Destroys every non-empty slot.
void sound_bank_free();
// True when no slot holds a sound: nothing was loaded, or it was freed.
bool sound_bank_empty();
// The menu's cursor-moved and item-chosen sounds: own pitch, centred.
void play_menu_change();
void play_menu_choose();

// Loads one WAV file into `slot`, its name printed on `surface` (when given) at `row`; alert and
// an empty slot when it cannot be loaded.
void load_bank_wav(SAMPLE** slot, const char* path, struct BITMAP* surface, int row);
// The sound at `position` of a loaded datafile: a sample object is taken over (the datafile lets
// go of it), a raw-data object is decoded as an Ogg Vorbis file; null (logged) otherwise.
SAMPLE* load_bank_ogg(DATAFILE* dat, int position);

// Music: looped at the Music volume, centred, own pitch; null samples are skipped.
void sound_bank_play_music(SAMPLE* music);
// Sets the playing music to `volume` (the Music option, or a fade); a sample that is not playing is left alone.
void sound_bank_adjust_music(SAMPLE* music, int volume);
void sound_bank_stop_music(SAMPLE* music);
