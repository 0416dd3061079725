#pragma once
// Checking a replay by playing it again: the game re-simulated headless from the replay's seed and
// inputs, its result compared with the score, floor and best combo in the replay's header. What a
// highscore server runs on a submitted replay, from replay_decode's record.
// Safe to call from several threads: the calls take turns, since the game runs on process-wide state
// (see core/playback.h); a twenty-minute game takes a few milliseconds. The tower is built from rand
// while the game runs, so nothing else in the process may call rand or srand during a check. For
// checks in parallel, run them in several processes.
#include <cstdint>

#include "core/replay.h"

enum ReplayVerdict {
    REPLAY_MATCHES,         // falls in the recording's last tick with the header's score, floor and combo
    REPLAY_DIFFERS,         // the replayed score, floor or best combo is not the header's
    REPLAY_FALLS_ELSEWHERE, // same results, but the character falls before or after the recording ends
    REPLAY_NO_END_MARKER,   // the recording is never closed: it holds no finished game
    REPLAY_TOO_LONG,        // the runs span more than PLAYBACK_MAX_TICKS; not played
    REPLAY_NO_MEMORY,       // no working copy could be made; not played
};

struct ReplayCheck {
    ReplayVerdict verdict;
    int32_t score;     // replayed shown score (10 x floor + combo points)
    int32_t floor;     // replayed highest floor
    int32_t combo;     // replayed best combo
    int64_t ticks;     // ticks played
    int64_t fall_tick; // tick in which the replayed character fell; 0 when it did not
    int64_t end_tick;  // tick in which the recording says it fell; -1 without an end marker
};

// Plays the replay's game again without drawing and judges it; `replay` itself is left as it was.
ReplayCheck replay_check(const Replay& replay);
// A few words on a verdict, for messages: "matches", "differs", ...
const char* replay_verdict_text(ReplayVerdict verdict);
