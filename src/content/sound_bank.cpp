#include "content/sound_bank.h"

#include "core/random.h"

SoundBank sound_bank;

// Loading comes with the sound code; until then every slot stays empty and every sound is silent.
void sound_bank_load() {}

void sound_bank_free() { sound_bank = SoundBank{}; }

void play_menu_change() { play_cue(CUE_MENU_CHANGE, false, false); }

void play_menu_choose() { play_cue(CUE_MENU_CHOOSE, false, false); }
