#pragma once
// A replay played back with nobody watching: a working copy of its runs as the current replay, the
// tick its recording says the character falls in, and the game's ticks one by one. The replay check
// and the replay renderer run games this way; they share the game's globals (player, tower,
// play_state, current_replay, the random sources and rand), so one playback runs at a time in a
// process: playback_begin waits for the one before to end. Nothing else may call rand or srand meanwhile.
#include <cstdint>
#include <mutex>

#include "core/random.h"
#include "core/replay.h"
#include "core/tick.h"

constexpr int PLAYBACK_TICKS_PER_SECOND = 50;
// The longest game a playback runs: six hours of play. A recording that spans more is refused
// unplayed, so a file cannot keep a check busy for long whatever its run lengths claim.
constexpr int64_t PLAYBACK_MAX_TICKS = int64_t(PLAYBACK_TICKS_PER_SECOND) * 60 * 60 * 6;
// After the fall the game-over panel rises 8 pixels a tick; in this many ticks it has risen fully.
constexpr int PLAYBACK_PANEL_RISE_TICKS = 37;

struct Playback {
    Replay* record;          // the working copy that playback consumes; current_replay meanwhile
    Replay* saved_replay;    // current_replay before playback_begin, given back by playback_end
    int saved_recording;     // replay_recording before playback_begin
    CueHooks saved_hooks;    // cue_hooks before playback_begin; a playback is silent
    std::unique_lock<std::mutex> turn; // held from playback_begin to playback_end
};

// Index of the first step carrying the end marker, or -1 when the recording has none.
int32_t playback_end_marker(const Replay& replay);
// The last tick the first `runs` runs steer: the game's unrecorded first tick plus their ticks;
// PLAYBACK_MAX_TICKS + 1 when longer.
int64_t playback_span(const Replay& replay, int32_t runs);
// The tick in which the recorded character fell: the game's unrecorded first tick plus the ticks
// of every run before the end marker; -1 without an end marker; PLAYBACK_MAX_TICKS + 1 when longer.
int64_t playback_fall_tick(const Replay& replay);
// Waits for its turn, then makes a silent working copy of `replay` the current replay for playback;
// the caller then sets the game up (tick_setup_game or the game's own setup) and calls tick_begin_game.
// 0 when memory runs out (nothing changed then).
int playback_begin(Playback& pb, const Replay& replay);
// The input of the game's next tick: nothing polled, ticks_this_second following the game's ticks.
TickInput playback_tick_input(int eye_candy);
// Frees the copy and gives back current_replay, replay_recording and the cue hooks.
void playback_end(Playback& pb);
