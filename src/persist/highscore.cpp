/*
 * Three run-wide tables of HIGHSCORE_PLACES entries, each ranked by one kind: score, floor or
 * combo. A new result is checked with highscore_qualifies, put in place of the entry with the
 * lowest key by highscore_insert, and then ordered by highscore_sort. On disk each entry is its
 * little-endian bytes followed by a hash of its score, floor and name. highscore_table_read reads
 * every entry, even a damaged one, and reports whether all of them were sound.
 */
#include "persist/highscore.h"

#include <allegro.h>
#include <cstdlib>
#include <cstring>

#include "core/bytes.h"

HighscoreTable* score_table;
HighscoreTable* floor_table;
HighscoreTable* combo_table;

namespace {
// Above every reachable key; a key at or above it is never replaced.
constexpr uint32_t INSERT_CEILING = 10000000;
constexpr int ENTRY_SIZE = 20;
// Layout of a stored entry: name at byte 0, score at 8, floor at 12, combo at 16, then the hash at
// 20.
constexpr int STORED_ENTRY_SIZE = ENTRY_SIZE + 4;

// Any kind other than HS_FLOOR or HS_COMBO ranks by score.
uint32_t entry_key(const HighscoreEntry& entry, int kind)
{
    if (kind == HS_FLOOR)
        return entry.floor;
    if (kind == HS_COMBO)
        return entry.combo;
    return entry.score;
}

void set_entry(HighscoreEntry& entry, const char* name, uint32_t score, uint32_t floor, uint32_t combo)
{
    // The name is zero-padded and cut to leave room for a NUL, so it is always terminated and the
    // stored bytes after it are always zero.
    std::memset(entry.name, 0, sizeof entry.name);
    std::strncpy(entry.name, name, sizeof entry.name - 1);
    entry.score = score;
    entry.floor = floor;
    entry.combo = combo;
}

// The entry followed by its hash, as stored.
void encode_entry(const HighscoreEntry& entry, unsigned char* out)
{
    std::memcpy(out, entry.name, sizeof entry.name);
    bytes_put_le32(out + 8, entry.score);
    bytes_put_le32(out + 12, entry.floor);
    bytes_put_le32(out + 16, entry.combo);
    bytes_put_le32(out + 20, uint32_t(highscore_entry_hash(&entry)));
}

void decode_entry(HighscoreEntry& entry, const unsigned char* in)
{
    std::memcpy(entry.name, in, sizeof entry.name);
    entry.score = bytes_get_le32(in + 8);
    entry.floor = bytes_get_le32(in + 12);
    entry.combo = bytes_get_le32(in + 16);
}

bool name_terminated(const HighscoreEntry& entry) { return std::memchr(entry.name, 0, sizeof entry.name) != nullptr; }
} // namespace

// The entries are uninitialized until highscore_table_reset or highscore_table_read fills them.
HighscoreTable* highscore_table_new() { return static_cast<HighscoreTable*>(std::malloc(sizeof(HighscoreTable))); }

void highscore_table_free(HighscoreTable* table) { std::free(table); }

void highscore_table_reset(HighscoreTable* table, const char* name, int start, int end)
{
    // Entries step down from start. For example, c = 1060 gives floor 62, combo 20 and score 20*20
    // + 10*62 = 1020.
    const int step = (start - end) / HIGHSCORE_PLACES;
    for (int i = 0; i < HIGHSCORE_PLACES; i++) {
        const int c = start - i * step;
        const uint32_t floor = uint32_t(c / 17);
        const uint32_t combo = uint32_t(c / 53);
        set_entry(table->entries[i], name, combo * combo + 10 * floor, floor, combo);
    }
}

int highscore_qualifies(const HighscoreTable* table, const char*, uint32_t score, uint32_t floor, uint32_t combo,
                        int kind)
{
    // A zero score never qualifies. Otherwise, equalling the lowest key is enough, because the
    // comparison is >=.
    if (score == 0)
        return 0;
    HighscoreEntry result{};
    result.score = score;
    result.floor = floor;
    result.combo = combo;
    const uint32_t candidate_key = entry_key(result, kind);
    for (const HighscoreEntry& entry : table->entries)
        if (candidate_key >= entry_key(entry, kind))
            return 1;
    return 0;
}

void highscore_insert(HighscoreTable* table, const char* name, uint32_t score, uint32_t floor, uint32_t combo, int kind)
{
    // The strict < means the first of several equal lowest keys is replaced. If every key is at or
    // above the ceiling, nothing is replaced.
    uint32_t lowest = INSERT_CEILING;
    HighscoreEntry* candidate = nullptr;
    for (HighscoreEntry& entry : table->entries) {
        if (entry_key(entry, kind) < lowest) {
            lowest = entry_key(entry, kind);
            candidate = &entry;
        }
    }
    if (candidate)
        set_entry(*candidate, name, score, floor, combo);
}

void highscore_sort(HighscoreTable* table, int kind)
{
    HighscoreEntry* e = table->entries;
    // An insertion sort from highest to lowest. Equal keys keep their order because only a
    // strictly smaller key is moved.
    for (int i = 1; i < HIGHSCORE_PLACES; i++) {
        const HighscoreEntry moving = e[i];
        int j = i;
        for (; j > 0 && entry_key(e[j - 1], kind) < entry_key(moving, kind); j--)
            e[j] = e[j - 1];
        e[j] = moving;
    }
}

int32_t highscore_entry_hash(const HighscoreEntry* entry)
{
    // The arithmetic is unsigned and wraps. Each name byte is sign-extended as a signed char
    // before it is added.
    uint32_t hash = entry->score * entry->floor;
    for (size_t i = 0; i < sizeof entry->name && entry->name[i] != 0; i++)
        hash = hash * HIGHSCORE_HASH_MULTIPLIER + uint32_t(int32_t(static_cast<signed char>(entry->name[i])));
    return int32_t(hash);
}

int highscore_table_read(HighscoreTable* table, PACKFILE* file)
{
    int all_match = 1;
    for (HighscoreEntry& entry : table->entries) {
        // Bytes a short file does not supply keep what the entry held before.
        unsigned char stored[STORED_ENTRY_SIZE];
        // Encoding the current entry first means bytes a short read does not overwrite decode back
        // to the old values.
        encode_entry(entry, stored);
        const long got = pack_fread(stored, STORED_ENTRY_SIZE, file);
        decode_entry(entry, stored);
        const int32_t hash = int32_t(bytes_get_le32(stored + ENTRY_SIZE));
        // The game never stores an unterminated name; one would run past the entry when shown.
        if (got != STORED_ENTRY_SIZE || hash != highscore_entry_hash(&entry) || !name_terminated(entry))
            all_match = 0;
    }
    // 1 only when every entry was read in full, its hash matched and its name was terminated. The
    // entries are overwritten either way.
    return all_match;
}

void highscore_table_encode(const HighscoreTable* table, unsigned char out[HIGHSCORE_TABLE_FILE_SIZE])
{
    for (int i = 0; i < HIGHSCORE_PLACES; i++)
        encode_entry(table->entries[i], out + i * STORED_ENTRY_SIZE);
}

int highscore_table_write(const HighscoreTable* table, PACKFILE* file)
{
    unsigned char stored[HIGHSCORE_TABLE_FILE_SIZE];
    highscore_table_encode(table, stored);
    // 0 only when the whole table was written, else -1.
    return pack_fwrite(stored, HIGHSCORE_TABLE_FILE_SIZE, file) == HIGHSCORE_TABLE_FILE_SIZE ? 0 : -1;
}
