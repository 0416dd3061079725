// Entries: names and dates made printable, the game key, the tables.
#include "board/entry.h"

#include <algorithm>
#include <cstring>

#include "core/playback.h"

const BoardTableInfo* entry_table_named(const std::string& name)
{
    for (const BoardTableInfo& t : BOARD_TABLES)
        if (name == t.name)
            return &t;
    return nullptr;
}

int32_t entry_value(const BoardEntry& e, BoardTable table)
{
    const int32_t values[BOARD_TABLE_COUNT] = {e.score, e.floor, e.combo};
    return values[table];
}

std::string entry_text(const char* field, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && field[i] != '\0'; i++) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
            text += '?';
        } else if (c < 0x80) {
            text += char(c);
        } else {
            text += char(0xc0 | (c >> 6));
            text += char(0x80 | (c & 0x3f));
        }
    }
    return text;
}

namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

uint64_t fnv(uint64_t hash, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= FNV_PRIME;
    }
    return hash;
}

} // namespace

std::string entry_game_key(const Replay& replay)
{
    // The game as it plays, in the form the game writes it: the runs up to the first end marker, each
    // state masked to the recorded bits, a negative run length as the 0 it plays as, the marker with
    // no run of its own. A file the game wrote is already in that form, so its key never changes;
    // a copy dressed up with other bytes that play the same is the same game.
    const int32_t marker = playback_end_marker(replay);
    const int32_t runs = marker >= 0 ? marker + 1 : replay.step_count;
    uint64_t h = fnv(FNV_OFFSET, uint32_t(replay.rejump != 0), 1);
    h = fnv(h, uint32_t(replay.seed), 4);
    h = fnv(h, uint32_t(runs), 4);
    for (int32_t i = 0; i < runs; i++) {
        const ReplayStep& step = replay.steps[i];
        h = fnv(h, i == marker ? 0u : uint32_t(std::max<int32_t>(step.repeat, 0)), 4);
        h = fnv(h, step.state & INPUT_RECORDED_MASK, 1);
    }
    static const char HEX[] = "0123456789abcdef";
    std::string key(16, '0');
    for (int i = 15; i >= 0; i--, h >>= 4)
        key[i] = HEX[h & 15];
    return key;
}

BoardEntry entry_from_replay(const Replay& replay, int64_t ticks, int64_t submitted)
{
    BoardEntry e;
    e.player_name = entry_text(replay.player_name, sizeof replay.player_name);
    e.date = entry_text(replay.date, sizeof replay.date);
    e.score = replay.score;
    e.floor = replay.floor;
    e.combo = replay.combo;
    e.ticks = ticks;
    e.submitted = submitted;
    return e;
}
