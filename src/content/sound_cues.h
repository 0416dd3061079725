#pragma once
// The core's sound cues played through Allegro: the running character's sounds and the sound bank's.
#include "core/random.h"

struct SAMPLE;

// How cue samples reach the mixer: Allegro's play_sample and stop_sample unless a test records them.
struct CuePlayer {
    int (*play)(const SAMPLE* sample, int volume, int pan, int frequency, int loop);
    void (*stop)(const SAMPLE* sample);
};

extern CuePlayer sound_cues_player; // Allegro's functions for the whole run

// The sample a cue plays now; null when the character or the bank has none.
SAMPLE* sound_cues_sample(Cue cue);
// Connects cue_hooks to these samples at the Sound volume, for the front end and every game.
void sound_cues_connect();
