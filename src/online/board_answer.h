#pragma once
// What the leaderboard answers, read field by field: nothing the server sends is trusted. A field
// of the wrong type, out of range or missing makes the whole answer damaged; texts are cut short and
// made printable here, before the game ever draws them.
#include <cstdint>
#include <string>
#include <vector>

constexpr int WORLD_TABLE_COUNT = 3; // score, floor, combo, as the board ranks them
constexpr int WORLD_ROWS_SHOWN = 5;  // rows of each table on the main screen
constexpr int WORLD_ROWS_KEPT = 20;  // rows of each table asked for and kept
constexpr int WORLD_NAME_MAX = 31;   // characters of a name kept, as a replay stores it
constexpr int WORLD_REASON_MAX = 60; // characters of a refusal's reason kept
constexpr const char* WORLD_TABLE_NAMES[WORLD_TABLE_COUNT] = {"score", "floor", "combo"};

// One game on the board.
struct WorldEntry {
    int64_t id;       // the board's id, 1 and up: names the game's .krp
    std::string name; // printable ASCII only, at most WORLD_NAME_MAX characters
    int32_t score;
    int32_t floor;
    int32_t combo;
};

// How a sent game fared.
enum SendOutcome {
    SEND_RANKED,      // on the board now, with its ranks
    SEND_REFUSED,     // the board will never take it (already there, does not hold, not a replay)
    SEND_BUSY,        // the board asks to be asked again later (Retry-After seconds)
    SEND_UNREACHABLE, // no answer, or none that could be read
};

struct SendAnswer {
    SendOutcome outcome;
    int64_t ranks[WORLD_TABLE_COUNT]; // 1-based place in each table; 0 when not told
    std::string reason;               // for SEND_REFUSED and SEND_BUSY: printable, at most WORLD_REASON_MAX
    int retry_after;                  // SEND_BUSY: seconds, 0 to 3600
};

// A page of one table (GET /api/tables/NAME) into `rows`, at most `limit` of them; false, `rows`
// emptied, when the text is not such a page.
bool board_answer_table(const std::string& body, int limit, std::vector<WorldEntry>* rows);
// The answer to POST /api/replays from its status (0: no answer), body and Retry-After header.
SendAnswer board_answer_send(int status, const std::string& body, const std::string& retry_after);
// `text` with every byte outside printable ASCII as '?' (a UTF-8 sequence as one '?'), cut at `max`.
std::string board_answer_printable(const std::string& text, std::size_t max);
