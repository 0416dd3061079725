#pragma once
// The play loop: runs a set-up game tick by tick, with its keys, pacing and end. Its end runs the
// after-game menu (replay/after_game.h), which can watch a replay with play_game again: the one round
// trip from a lower layer back into this one.
#include <cstdint>

#include "core/game.h"

extern int32_t frame_counter; // play-loop ticks for frame skipping; never reset between games
extern int fun_mode_hint;     // set when a fun-mode game ended on the hint floor; read by the save dialog

// Runs the game prepared by setup_game until it ends; returns the play-again flag (1 or 0).
int play_game(Game& game);
// Puts palette entries 224..239 back to game_palette's, undoing colour cycling.
void restore_cycled_colours();
