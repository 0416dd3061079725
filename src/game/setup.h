#pragma once
// Setting up a game on the Allegro side: the core setup, the tower background and the chosen character;
// and the replay the session keeps between games.
#include <allegro.h>

#include <cstdint>
#include <functional>

#include "core/game.h"
#include "core/replay.h"

extern PALETTE game_palette;        // the running game's colours as loaded; restores what colour cycling rotated
extern Replay* current_replay;      // being recorded or watched; kept until the next game or replay chosen
extern uint32_t last_game_checksum; // checksum of the saved last_game.krp, 0 when that save failed

// Prepares `game` for a new recorded game into a new current_replay, or for the playback of
// current_replay when there is one; 1 when it can start, 0 when not. The sparks are seeded with
// `sparkle_seed`, or from rand when it is below 0. The game gets the sound device's cue hooks.
int setup_game(Game& game, int sparkle_seed = -1);
// Plays one replay: the file at `path`, loaded as the new current replay, or the current replay when
// `path` is null. Nothing is played when there is then no current replay.
void watch_replay(const char* path);
// The Allegro side of a game whose core setup is done: the tower background drawn with the game's
// sparks, the selected character loaded, its colours as game_palette; 1 when it can start, 0 when not.
int setup_game_scenery(Game& game);
// Runs `setup` and then `play` with the graphics of start floor 0 (replays carry no start floor),
// releases the character and gives the start floor back; 0 when the setup failed (nothing played).
int watch_game(const std::function<int()>& setup, const std::function<void()>& play);
// Releases the character loaded by setup_game.
void free_game_character();
