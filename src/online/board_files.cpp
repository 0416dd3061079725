// leaderboard.cache and leaderboard.sent.
#include "online/board_files.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "platform/files.h"

namespace {

// The first line of any cache text must equal this, or board_files_cache_parse refuses the whole
// file.
constexpr char CACHE_MAGIC[] = "krestal leaderboard cache 1";

// The bytes go into the string unchanged, at most BOARD_FILE_MAX_BYTES of them.
std::string read_text(const char* path)
{
    const std::vector<unsigned char> bytes = file_read_all(path, BOARD_FILE_MAX_BYTES);
    return std::string(bytes.begin(), bytes.end());
}

bool write_text(const char* path, const std::string& text)
{
    return file_write_replacing(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// The table's index in WORLD_TABLE_NAMES, or -1 for any other word. For example, "floor" gives 1.
int table_named(const std::string& name)
{
    for (int t = 0; t < WORLD_TABLE_COUNT; t++)
        if (name == WORLD_TABLE_NAMES[t])
            return t;
    return -1;
}

// "TABLE ID SCORE FLOOR COMBO NAME": the name is the rest of the line and may hold spaces.
bool parse_row(const std::string& line, WorldTables* world)
{
    // %7s leaves room for the terminator. A longer first word is cut there, so its remaining
    // characters fail the next %lld and the line is refused.
    char table[8];
    long long id = 0, score = 0, floor = 0, combo = 0;
    int used = 0;
    // %n stores where the name starts, after the spaces that follow combo. It is not counted in
    // sscanf's result. For example, "score 7 120 3 9 Ann Lee" gives the name "Ann Lee".
    if (std::sscanf(line.c_str(), "%7s %lld %lld %lld %lld %n", table, &id, &score, &floor, &combo, &used) != 5)
        return false;
    const int t = table_named(table);
    const std::string name = line.substr(std::size_t(used));
    // Every value is checked before the int32_t casts below, and the id must be 1 or more, as in
    // WorldEntry.
    const bool fits = id > 0 && score >= 0 && floor >= 0 && combo >= 0 && score <= INT32_MAX && floor <= INT32_MAX &&
                      combo <= INT32_MAX;
    // The name must come back from board_answer_printable unchanged, so it is printable and within
    // WORLD_NAME_MAX. A table holding more than WORLD_ROWS_KEPT rows is refused.
    if (t < 0 || !fits || int(world->tables[t].size()) >= WORLD_ROWS_KEPT ||
        board_answer_printable(name, WORLD_NAME_MAX) != name)
        return false;
    world->tables[t].push_back(WorldEntry{id, name, int32_t(score), int32_t(floor), int32_t(combo)});
    return true;
}

bool parse_line(const std::string& line, WorldTables* world)
{
    if (line.compare(0, 7, "server ") == 0) {
        world->server = line.substr(7);
        return true;
    }
    if (line.compare(0, 6, "as_of ") == 0) {
        world->as_of = line.substr(6);
        // as_of must be ten digits and dashes. server is taken as written.
        return world->as_of.size() == 10 && world->as_of.find_first_not_of("0123456789-") == std::string::npos;
    }
    return parse_row(line, world);
}

} // namespace

std::string board_files_cache_text(const WorldTables& world)
{
    // The layout is the one parse_line reads back: the magic line, server, as_of, then rows in
    // table order.
    std::string text = std::string(CACHE_MAGIC) + "\nserver " + world.server + "\nas_of " + world.as_of + "\n";
    for (int t = 0; t < WORLD_TABLE_COUNT; t++)
        for (const WorldEntry& e : world.tables[t])
            text += std::string(WORLD_TABLE_NAMES[t]) + " " + std::to_string(e.id) + " " + std::to_string(e.score) +
                    " " + std::to_string(e.floor) + " " + std::to_string(e.combo) + " " + e.name + "\n";
    return text;
}

bool board_files_cache_parse(const std::string& text, WorldTables* world)
{
    *world = WorldTables{};
    std::istringstream lines(text);
    std::string line;
    // One bad line empties the whole result. A text without as_of also counts as a failure.
    bool good = std::getline(lines, line) && line == CACHE_MAGIC;
    while (good && std::getline(lines, line))
        good = parse_line(line, world);
    if (!good || world->as_of.empty())
        *world = WorldTables{};
    return !world->as_of.empty();
}

bool board_files_cache_load(const char* path, const std::string& server, WorldTables* world)
{
    // A cache written for another server is dropped.
    if (board_files_cache_parse(read_text(path), world) && world->server == server)
        return true;
    *world = WorldTables{};
    return false;
}

bool board_files_cache_save(const char* path, const WorldTables& world)
{
    return write_text(path, board_files_cache_text(world));
}

std::string board_files_sent_text(const std::vector<uint32_t>& sent)
{
    std::string text;
    char line[16];
    for (const uint32_t checksum : sent) {
        // Eight lowercase hex digits, the only form board_files_sent_parse keeps. For example,
        // 0x1A2B becomes "00001a2b".
        std::snprintf(line, sizeof line, "%08" PRIx32 "\n", checksum);
        text += line;
    }
    return text;
}

std::vector<uint32_t> board_files_sent_parse(const std::string& text)
{
    std::vector<uint32_t> sent;
    std::istringstream lines(text);
    std::string line;
    // Lines of any other shape, uppercase hex included, are skipped silently.
    while (std::getline(lines, line))
        if (line.size() == 8 && line.find_first_not_of("0123456789abcdef") == std::string::npos)
            sent.push_back(uint32_t(std::stoul(line, nullptr, 16)));
    // Only the last BOARD_SENT_KEPT checksums stay; the oldest are erased from the front.
    if (sent.size() > std::size_t(BOARD_SENT_KEPT))
        sent.erase(sent.begin(), sent.end() - BOARD_SENT_KEPT);
    return sent;
}

std::vector<uint32_t> board_files_sent_load(const char* path) { return board_files_sent_parse(read_text(path)); }

bool board_files_sent_save(const char* path, const std::vector<uint32_t>& sent)
{
    return write_text(path, board_files_sent_text(sent));
}
