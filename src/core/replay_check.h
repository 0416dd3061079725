#pragma once
// Checking a replay by playing it again: the game re-simulated headless from the replay's seed and
// inputs, its result compared with the score, floor and best combo in the replay's header. What a
// highscore server runs on a submitted replay, from replay_decode's record.
// Each check plays a game of its own (core/playback.h): checks run in parallel on as many threads as
// there are; a twenty-minute game takes a few milliseconds.
#include <cstdint>

#include "core/game.h"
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
// `ended`, when given, gets the game as the check left it (the record it played is gone by then).
ReplayCheck replay_check(const Replay& replay, Game* ended = nullptr);
// A few words on a verdict, for messages: "matches", "differs", ...
const char* replay_verdict_text(ReplayVerdict verdict);
