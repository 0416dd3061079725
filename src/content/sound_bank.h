#pragma once
// The game's own sound effects, voice calls and two pieces of music, loaded once at start-up.
struct SAMPLE;

constexpr int COMBO_VOICES = 10;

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

extern SoundBank sound_bank; // filled by sound_bank_load at start-up, emptied by sound_bank_free at shutdown

// Fills every slot it can; always completes.
void sound_bank_load();
// Destroys every non-empty slot.
void sound_bank_free();
// The menu's cursor-moved and item-chosen sounds: own pitch, centred.
void play_menu_change();
void play_menu_choose();
