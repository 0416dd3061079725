#pragma once
// The files the game keeps about the leaderboard beside krestal.ini: the world tables as last loaded
// (shown offline, with their date), and the checksums of the replays already sent, so the same game
// is never sent twice. Both are text, read capped and checked line by line: a damaged file counts as
// none.
#include <cstdint>
#include <string>
#include <vector>

#include "online/board_answer.h"

constexpr char BOARD_CACHE_FILE[] = "leaderboard.cache";
constexpr char BOARD_SENT_FILE[] = "leaderboard.sent";
constexpr int BOARD_FILE_MAX_BYTES = 65536;
constexpr int BOARD_SENT_KEPT = 1000; // checksums kept at most, the newest

// The world tables of one board.
struct WorldTables {
    std::string server;                                // the board they came from
    std::string as_of;                                 // "YYYY-MM-DD" they were loaded; empty: none yet
    std::vector<WorldEntry> tables[WORLD_TABLE_COUNT]; // best first, at most WORLD_ROWS_KEPT each
};

// The cache file's text.
std::string board_files_cache_text(const WorldTables& world);
// The tables in a cache file's text; false, *world emptied, when any line is damaged.
bool board_files_cache_parse(const std::string& text, WorldTables* world);
// The cache at `path` for `server`; false (and no tables) when missing, damaged or another board's.
bool board_files_cache_load(const char* path, const std::string& server, WorldTables* world);
// Writes the cache whole in place of the old; false when it could not.
bool board_files_cache_save(const char* path, const WorldTables& world);

// The sent list's text: one replay checksum a line, 8 hex digits.
std::string board_files_sent_text(const std::vector<uint32_t>& sent);
// The checksums in a sent list's text, the newest BOARD_SENT_KEPT; a damaged line is skipped.
std::vector<uint32_t> board_files_sent_parse(const std::string& text);
std::vector<uint32_t> board_files_sent_load(const char* path);
bool board_files_sent_save(const char* path, const std::vector<uint32_t>& sent);
