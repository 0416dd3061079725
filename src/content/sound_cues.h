#pragma once
// The core's sound cues played through Allegro: the running character's sounds and the sound bank's.
#include "core/random.h"

struct SAMPLE;

// The sample a cue plays now; null when the character or the bank has none.
SAMPLE* sound_cues_sample(Cue cue);
// Connects cue_hooks to these samples at the Sound volume, for the front end and every game.
void sound_cues_connect();
