#pragma once
// The JSON the board answers with.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/entry.h"

// An entry: id, player_name, date, score, floor, combo, ticks, seconds, submitted (ISO 8601 UTC), the
// links to its replay file and GIF, and its rank in each table that is known.
nlohmann::json answer_entry(const BoardEntry& e);
// A page of one table: its name, limit, offset, the number of entries, and the entries with their rank.
nlohmann::json answer_table(const BoardTableInfo& table, const std::vector<BoardEntry>& rows, long long limit,
                            long long offset, long long total);
// {"error": status text, "reason": reason}
nlohmann::json answer_error(int status, const std::string& reason);
// The JSON as text; any byte that is not UTF-8 shows as U+FFFD.
std::string answer_text(const nlohmann::json& j);
