// JSON answers.
#include "board/answer.h"

#include "board/page.h"

namespace {

// Pairs an HTTP status with the short words that answer_error puts in the "error" field for it.
struct StatusText {
    int status;
    const char* text;
};
constexpr StatusText STATUS_TEXTS[] = {
    {400, "bad request"},
    {404, "not found"},
    {405, "method not allowed"},
    {408, "request timeout"},
    {409, "duplicate"},
    {413, "too large"},
    {416, "range not satisfiable"},
    {422, "replay does not hold"},
    {429, "too many requests"},
    {500, "server error"},
    {503, "busy"},
};

} // namespace

nlohmann::json answer_entry(const BoardEntry& e)
{
    const std::string link = "/api/replays/" + std::to_string(e.id);
    // Seconds come from ticks at 50 per second, so 1500 ticks give 30.0. Both links share the id's
    // prefix: id 5 gives /api/replays/5.krp and /api/replays/5.gif.
    nlohmann::json j = {
        {"id", e.id},
        {"player_name", e.player_name},
        {"date", e.date},
        {"score", e.score},
        {"floor", e.floor},
        {"combo", e.combo},
        {"ticks", e.ticks},
        {"seconds", double(e.ticks) / 50.0},
        {"submitted", page_time(e.submitted, true)},
        {"replay", link + ".krp"},
        {"gif", link + ".gif"},
    };
    // Only tables where the entry has a positive rank are named; an entry ranked in none still
    // gets an empty object, never null.
    nlohmann::json ranks = nlohmann::json::object();
    for (const BoardTableInfo& t : BOARD_TABLES)
        if (e.ranks[t.table] > 0)
            ranks[t.name] = e.ranks[t.table];
    j["ranks"] = ranks;
    return j;
}

nlohmann::json answer_table(const BoardTableInfo& table, const std::vector<BoardEntry>& rows, long long limit,
                            long long offset, long long total)
{
    nlohmann::json entries = nlohmann::json::array();
    for (const BoardEntry& e : rows) {
        nlohmann::json j = answer_entry(e);
        // The row's rank in the paged table is added beside its "ranks" object, so the same number
        // appears in both places.
        j["rank"] = e.ranks[table.table];
        entries.push_back(j);
    }
    return {{"table", table.name}, {"limit", limit}, {"offset", offset}, {"total", total}, {"entries", entries}};
}

nlohmann::json answer_error(int status, const std::string& reason)
{
    // A status missing from STATUS_TEXTS shows as plain "error".
    std::string text = "error";
    for (const StatusText& s : STATUS_TEXTS)
        if (s.status == status)
            text = s.text;
    return {{"error", text}, {"reason", reason}};
}

std::string answer_text(const nlohmann::json& j)
{
    // Compact text without escaping non-ASCII; invalid UTF-8 is replaced instead of making dump
    // throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
