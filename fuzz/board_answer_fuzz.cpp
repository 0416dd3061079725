// What a leaderboard sends, as any bytes, and the cache the game keeps of it. The first byte chooses
// the reader: 0 a table page, 1 to 2 an answer to a sent game (201, 422), 3 the cache file. Whatever
// comes in, the game keeps at most the rows asked for, only entries in range, and names and reasons
// of printable ASCII within their lengths.
#include <cstdint>
#include <string>

#include "online/board_files.h"
#include "scratch.h"

namespace {

bool printable(const std::string& text, std::size_t max)
{
    return text.size() <= max && board_answer_printable(text, max) == text;
}

void check_rows(const std::vector<WorldEntry>& rows, int limit)
{
    fuzz::expect(int(rows.size()) <= limit, "more rows than asked for");
    for (const WorldEntry& e : rows) {
        fuzz::expect(e.id > 0 && e.score >= 0 && e.floor >= 0 && e.combo >= 0, "an entry out of range");
        fuzz::expect(printable(e.name, WORLD_NAME_MAX), "a name the game cannot print");
    }
}

void read_page(const std::string& text)
{
    std::vector<WorldEntry> rows;
    const bool taken = board_answer_table(text, WORLD_ROWS_KEPT, &rows);
    fuzz::expect(taken || rows.empty(), "rows kept from a refused page");
    check_rows(rows, WORLD_ROWS_KEPT);
}

void read_send(int status, const std::string& text)
{
    const SendAnswer a = board_answer_send(status, text, text.substr(0, 8));
    fuzz::expect(printable(a.reason, WORLD_REASON_MAX), "a reason the game cannot print");
    for (const int64_t rank : a.ranks)
        fuzz::expect(rank >= 0, "a negative rank");
}

void read_cache(const std::string& text)
{
    WorldTables world;
    const bool taken = board_files_cache_parse(text, &world);
    for (const auto& table : world.tables) {
        fuzz::expect(taken || table.empty(), "rows kept from a damaged cache");
        check_rows(table, WORLD_ROWS_KEPT);
    }
    if (taken) {
        WorldTables again;
        fuzz::expect(board_files_cache_parse(board_files_cache_text(world), &again), "a cache written is not read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: read_page(text); break;
    case 1: read_send(201, text); break;
    case 2: read_send(422, text); break;
    default: read_cache(text); break;
    }
    return 0;
}
