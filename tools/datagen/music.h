#pragma once
// The game's two pieces of music, composed here note by note and rendered as seamless loops.
#include "synth.h"

// The front end's piece: calm, three sections over 72 seconds.
Wave music_menu();
// The in-game piece: driving, seven sections that build and fall back over 97 seconds.
Wave music_game();
