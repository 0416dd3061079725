#pragma once
// A replay played back with nobody watching: a working copy of its runs played by a silent game of its
// own, the tick its recording says the character falls in, and the game's ticks one by one. The replay
// check and the replay renderer run games this way. Each playback is a value of its own: any number
// run at once, on any threads.
#include <cstdint>

#include "core/game.h"
#include "core/replay.h"
#include "core/tick.h"

constexpr int PLAYBACK_TICKS_PER_SECOND = 50;
// The longest game a playback runs: six hours of play. A recording that spans more is refused
// unplayed, so a file cannot keep a check busy for long whatever its run lengths claim.
constexpr int64_t PLAYBACK_MAX_TICKS = int64_t(PLAYBACK_TICKS_PER_SECOND) * 60 * 60 * 6;
// After the fall the game-over panel rises 8 pixels a tick; in this many ticks it has risen fully.
constexpr int PLAYBACK_PANEL_RISE_TICKS = 37;

struct Playback {
    Game game;      // the game played back; silent unless the caller gives it hooks
    Replay* record; // the working copy the game's playback consumes; owned by the playback
};

// Index of the first step carrying the end marker, or -1 when the recording has none.
int32_t playback_end_marker(const Replay& replay);
// The last tick the first `runs` runs steer: the game's unrecorded first tick plus their ticks;
// PLAYBACK_MAX_TICKS + 1 when longer.
int64_t playback_span(const Replay& replay, int32_t runs);
// The tick in which the recorded character fell: the game's unrecorded first tick plus the ticks
// of every run before the end marker; -1 without an end marker; PLAYBACK_MAX_TICKS + 1 when longer.
int64_t playback_fall_tick(const Replay& replay);
// Makes a working copy of `replay` and sets the playback's game up to play it, with the decorative source
// seeded with `sparkle_seed` (drawn things only; no result depends on it); the caller may then build what
// it draws with and calls tick_begin_game. 0 when memory runs out (nothing to end then).
int playback_begin(Playback& pb, const Replay& replay, int sparkle_seed = 0);
// The input of the game's next tick: nothing polled, ticks_this_second following the game's ticks.
TickInput playback_tick_input(const Game& game, int eye_candy);
// Frees the working copy.
void playback_end(Playback& pb);
