#pragma once
// The core's sound cues played through Allegro: the running character's sounds and the sound bank's.
#include "core/cue.h"

struct SAMPLE;

// How cue samples reach the mixer: Allegro's play_sample and stop_sample unless a test records them.
struct CuePlayer {
    int (*play)(const SAMPLE* sample, int volume, int pan, int frequency, int loop);
    void (*stop)(const SAMPLE* sample);
};

extern CuePlayer sound_cues_player; // Allegro's functions for the whole run

// The sample a cue plays now; null when the character or the bank has none.
SAMPLE* sound_cues_sample(Cue cue);
extern CueHooks sound_cue_hooks; // these samples at the Sound volume once connected; silent before

// Connects sound_cue_hooks to these samples at the Sound volume, for the front end and every game.
void sound_cues_connect();
// Plays a cue of the front end at its own pitch, in the middle.
void sound_cues_play(Cue cue);
