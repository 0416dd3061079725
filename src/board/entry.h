#pragma once
// A leaderboard entry: one verified game as the board keeps it, and the three tables it is ranked in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/replay.h"

enum BoardTable { BOARD_SCORE, BOARD_FLOOR, BOARD_COMBO };
constexpr int BOARD_TABLE_COUNT = 3;

struct BoardTableInfo {
    BoardTable table;
    const char* name;    // in URLs and JSON; also the entries' column it is ranked by
    const char* caption; // heading on the page
};
constexpr BoardTableInfo BOARD_TABLES[BOARD_TABLE_COUNT] = {
    {BOARD_SCORE, "score", "Best scores"},
    {BOARD_FLOOR, "floor", "Highest floors"},
    {BOARD_COMBO, "combo", "Best combos"},
};

struct BoardEntry {
    int64_t id = 0;
    std::string player_name; // UTF-8 (see entry_text)
    std::string date;        // the replay's visible date, UTF-8
    int32_t score = 0;
    int32_t floor = 0;
    int32_t combo = 0;
    int64_t ticks = 0;                     // length of the game, 50 per second
    int64_t submitted = 0;                 // Unix time the board accepted it
    int64_t ranks[BOARD_TABLE_COUNT] = {}; // 1-based place in each table; 0 when not known
    int32_t firsts = 0;                    // bit t set: took first place in table t when it was accepted
};

// The table named `name` ("score", "floor" or "combo"), or null.
const BoardTableInfo* entry_table_named(const std::string& name);
// The entry's value in `table`.
int32_t entry_value(const BoardEntry& e, BoardTable table);
// A replay's text field up to its NUL as UTF-8: bytes above 127 are taken as Latin-1, control
// characters become '?', so any name the game can store shows as some text.
std::string entry_text(const char* field, std::size_t size);
// What makes two submissions the same game whatever name and date they carry: a 64-bit hash of the
// ReJump setting, the seed and the runs as they play (see entry.cpp), as 16 hex digits.
std::string entry_game_key(const Replay& replay);
// The entry a replay's header describes (name, visible date, score, floor, combo); id and ranks 0.
BoardEntry entry_from_replay(const Replay& replay, int64_t ticks, int64_t submitted);
