#pragma once
// Replay files (.krp) on disk: where the game keeps them, loading, saving and peeking at a header. The
// bytes themselves are core/replay_codec.h.
#include <cstdint>

#include "core/replay.h"
#include "core/replay_codec.h"

constexpr char REPLAY_LAST_GAME_PATH[] = "replays/last_game.krp"; // every recorded game, saved at its end
constexpr char REPLAY_FUN_MODE_PATH[] = "replays/funmode.krp";    // the replay that unlocks fun mode

// Header values replay_peek can read.
constexpr int REPLAY_PEEK_SCORE = 2;
constexpr int REPLAY_PEEK_COMBO = 3;
constexpr int REPLAY_PEEK_FLOOR = 4;

// What replay_peek found at a path.
enum ReplayPeek {
    REPLAY_PEEK_VALUE,        // the file starts like a replay; the value was read (its checksum is not checked)
    REPLAY_PEEK_UNREADABLE,   // no ordinary file could be read there
    REPLAY_PEEK_NOT_A_REPLAY, // the file does not start with the replay magic
};

// A validated record from an ordinary file at `path`, read once, or null (see replay_decode).
Replay* replay_load(const char* path);
// Sets the record's step_count (at most its allocation) and checksum, first stamping today's date or,
// unstamped, taking the date of a valid replay already at `path`; then writes the file beside it and
// puts it in place in one rename, so a failed save leaves any old file untouched. 0, or -1 on failure.
int replay_save(const char* path, Replay* replay, int32_t step_count, int stamp_date);
// One header value (REPLAY_PEEK_SCORE, _COMBO or _FLOOR; any other `which` gives 0) into *value,
// without validating the file; a header cut short reads as zeros. Allocates nothing.
ReplayPeek replay_peek(const char* path, int which, int32_t* value);
