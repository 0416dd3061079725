// The board's JSON, checked field by field.
#include "online/board_answer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr int64_t VALUE_MAX = 2147483647; // scores, floors and combos are 32-bit on the board
constexpr int64_t RANK_MAX = int64_t(1) << 40;
constexpr int RETRY_MAX = 3600;

// A whole number field within [low, high] into *out; false when missing or anything else.
bool whole(const json& object, const char* key, int64_t low, int64_t high, int64_t* out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return false;
    const int64_t v = it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX) ? -1 : it->get<int64_t>();
    if (v < low || v > high)
        return false;
    *out = v;
    return true;
}

bool entry(const json& j, WorldEntry* e)
{
    if (!j.is_object())
        return false;
    const auto name = j.find("player_name");
    if (name == j.end() || !name->is_string())
        return false;
    int64_t id = 0, score = 0, floor = 0, combo = 0;
    if (!whole(j, "id", 1, INT64_MAX, &id) || !whole(j, "score", 0, VALUE_MAX, &score) ||
        !whole(j, "floor", 0, VALUE_MAX, &floor) || !whole(j, "combo", 0, VALUE_MAX, &combo))
        return false;
    *e = WorldEntry{id, board_answer_printable(name->get<std::string>(), WORLD_NAME_MAX), int32_t(score),
                    int32_t(floor), int32_t(combo)};
    return true;
}

json parsed(const std::string& body) { return json::parse(body, nullptr, false); }

// The "reason" of an error answer, or `fallback` when it has none to show.
std::string reason_of(const std::string& body, const char* fallback)
{
    const json j = parsed(body);
    if (j.is_object()) {
        const auto it = j.find("reason");
        if (it != j.end() && it->is_string() && !it->get<std::string>().empty())
            return board_answer_printable(it->get<std::string>(), WORLD_REASON_MAX);
    }
    return fallback;
}

void ranks_of(const std::string& body, int64_t ranks[WORLD_TABLE_COUNT])
{
    const json j = parsed(body);
    if (!j.is_object() || !j.contains("ranks") || !j["ranks"].is_object())
        return;
    for (int t = 0; t < WORLD_TABLE_COUNT; t++)
        if (!whole(j["ranks"], WORLD_TABLE_NAMES[t], 1, RANK_MAX, &ranks[t]))
            ranks[t] = 0;
}

int seconds_of(const std::string& text)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return 1;
    return std::min(std::stoi(text), RETRY_MAX);
}

// What the player is told for a refusal the board gave no reason for, by status.
struct Refusal {
    int status;
    const char* reason;
};
constexpr Refusal REFUSALS[] = {
    {400, "not a replay the board takes"},
    {409, "already on the board"},
    {413, "too large for the board"},
    {422, "the game does not hold"},
};

} // namespace

bool board_answer_table(const std::string& body, int limit, std::vector<WorldEntry>* rows)
{
    rows->clear();
    const json j = parsed(body);
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array())
        return false;
    for (const json& e : j["entries"]) {
        if (int(rows->size()) == limit)
            break;
        WorldEntry w;
        if (!entry(e, &w)) {
            rows->clear();
            return false;
        }
        rows->push_back(w);
    }
    return true;
}

SendAnswer board_answer_send(int status, const std::string& body, const std::string& retry_after)
{
    SendAnswer a{SEND_UNREACHABLE, {0, 0, 0}, "", 0};
    if (status == 201) {
        a.outcome = SEND_RANKED;
        ranks_of(body, a.ranks);
    } else if (status == 429 || status == 503) {
        a.outcome = SEND_BUSY;
        a.reason = reason_of(body, "the board is busy");
        a.retry_after = seconds_of(retry_after);
    } else {
        for (const Refusal& r : REFUSALS)
            if (r.status == status) {
                a.outcome = SEND_REFUSED;
                // A duplicate is told in the game's own words, whatever the board says.
                a.reason = status == 409 ? r.reason : reason_of(body, r.reason);
            }
    }
    return a;
}

std::string board_answer_printable(const std::string& text, std::size_t max)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < max; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && c < 0xC0 && i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x80)
            continue; // the rest of a UTF-8 sequence already shown as one '?'
        out += c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    return out;
}
