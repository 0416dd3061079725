#pragma once
// Setting up a game on the Allegro side: the core setup, the tower background and the chosen character.
#include <allegro.h>

#include <functional>

extern PALETTE game_palette; // the running game's colours as loaded; restores what colour cycling rotated

// Prepares a new game (recording) or the playback of current_replay; 1 when it can start, 0 when not.
// The sparks are seeded with `sparkle_seed`, or from rand when it is below 0.
int setup_game(int sparkle_seed = -1);
// Plays one replay: the file at `path`, loaded as the new current replay, or the current replay when
// `path` is null. Nothing is played when there is then no current replay.
void watch_replay(const char* path);
// Sets up the playback of current_replay with the graphics of start floor 0 (replays carry no start
// floor), runs `play`, releases the character and gives the start floor back; 0 when the setup failed.
int watch_current_replay(const std::function<void()>& play, int sparkle_seed = -1);
// Releases the character loaded by setup_game.
void free_game_character();
