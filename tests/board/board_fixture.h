#pragma once
// Replay files for the board's tests: the golden games, altered copies sealed with a fitting
// checksum, and fresh games recorded by the test bot.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/db.h"
#include "core/core_script.h"
#include "core/playback.h"
#include "core/scoring.h"

// Empties a PostgreSQL test database of every table a board makes, the newest (which refer to the
// entries) first.
constexpr char BOARD_DROP_TABLES[] = "DROP TABLE IF EXISTS media, gifs, entries, board_schema";
#include "persist/replay_file.h"
#include "support/golden.h"
#include "support/temp_folder.h"

inline Bytes board_golden(const std::string& name) { return TempFolderTest::raw_bytes(golden_replay_path(name)); }

// The golden file `name` with `change` applied to its record and the checksum made to fit again, as a
// cheat would send it.
template <class Change>
Bytes board_altered(const std::string& name, Change change)
{
    const Bytes file = board_golden(name);
    Replay* r = replay_decode(file.data(), file.size());
    if (r == nullptr)
        return {};
    change(*r);
    r->checksum = replay_checksum(r);
    const Bytes bytes = replay_encode(r);
    replay_free(r);
    return bytes;
}

// A game the test bot plays from `seed` until it has fallen, saved the way the game saves its last
// game; at most `max_ticks` ticks are played (a game cut short has no end marker).
inline Bytes board_bot_game(unsigned seed, int max_ticks = 60000)
{
    auto game = std::make_unique<Game>();
    const ScriptResult g = script_play_bot_game(*game, seed, seed * 2654435761u, max_ticks);
    Replay* r = game->replay.record;
    r->score = g.score;
    r->floor = g.floor;
    r->combo = g.best_combo;
    std::snprintf(r->player_name, sizeof r->player_name, "bot %u", seed);
    r->step_count = game->replay.cursor + 2;
    r->checksum = replay_checksum(r);
    Bytes bytes = replay_encode(r);
    script_end(*game);
    return bytes;
}

// The first game from `seed` on that the bot plays until it falls (the bot sometimes never falls, and
// such a game is unfinished); `seed` is left on the seed after it and *fall holds the fall's tick.
inline Bytes board_finished_game(unsigned& seed, int64_t* fall = nullptr)
{
    for (;; seed++) {
        Bytes file = board_bot_game(seed);
        Replay* r = replay_decode(file.data(), file.size());
        const int64_t tick = r ? playback_fall_tick(*r) : -1;
        replay_free(r);
        if (tick >= 0) {
            seed++;
            if (fall != nullptr)
                *fall = tick;
            return file;
        }
    }
}
