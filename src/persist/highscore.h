#pragma once
// The three tables of the five best results: by score, by highest floor and by best combo.
#include <cstdint>

struct PACKFILE;

// 20 bytes, in memory as in tower.cfg (integers little-endian there).
struct HighscoreEntry {
    char name[8]; // NUL-terminated initials
    uint32_t score;
    uint32_t floor;
    uint32_t combo;
};
static_assert(sizeof(HighscoreEntry) == 20, "HighscoreEntry is stored as 20 bytes");

constexpr int HIGHSCORE_PLACES = 5;

// Five entries in order of merit, index 0 the best; one 100-byte block.
struct HighscoreTable {
    HighscoreEntry entries[HIGHSCORE_PLACES];
};
static_assert(sizeof(HighscoreTable) == 100, "HighscoreTable is one 100-byte block");

// Table kinds, each ranked by its own key.
constexpr int HS_SCORE = 0;
constexpr int HS_FLOOR = 1;
constexpr int HS_COMBO = 2;

constexpr char HIGHSCORE_DEFAULT_NAME[] = "KRS"; // name of every default entry
constexpr int HIGHSCORE_DEFAULT_START = 1000;
constexpr int HIGHSCORE_DEFAULT_END = 0;
constexpr uint32_t HIGHSCORE_HASH_MULTIPLIER = 307; // fixed: changing it invalidates saved tables
constexpr int HIGHSCORE_TABLE_FILE_SIZE = 120;      // five entries of 20 bytes and a 4-byte hash

extern HighscoreTable* score_table; // run-wide, made by settings_load
extern HighscoreTable* floor_table;
extern HighscoreTable* combo_table;

// An uninitialised table, or null.
HighscoreTable* highscore_table_new();
void highscore_table_free(HighscoreTable* table);
// The default rows, stepping from start value down towards end value, all with the given name.
void highscore_table_reset(HighscoreTable* table, const char* name, int start, int end);
// 1 when the result would enter the table of this kind (score 0 never does), else 0.
int highscore_qualifies(const HighscoreTable* table, const char* name, uint32_t score, uint32_t floor, uint32_t combo,
                        int kind);
// Overwrites the first entry holding the lowest key; follow with highscore_sort.
void highscore_insert(HighscoreTable* table, const char* name, uint32_t score, uint32_t floor, uint32_t combo,
                      int kind);
// Stable sort by the kind's key, highest first; a new result that ties stays below older ones.
void highscore_sort(HighscoreTable* table, int kind);
// Hash of score, floor and name that guards a stored entry (combo is not covered).
int32_t highscore_entry_hash(const HighscoreEntry* entry);
// Reads five entries with their hashes; 1 when all match, 0 otherwise (also when cut short).
int highscore_table_read(HighscoreTable* table, PACKFILE* file);
// The 120 stored bytes of a table: each entry's 20 bytes followed by its hash, little-endian.
void highscore_table_encode(const HighscoreTable* table, unsigned char out[HIGHSCORE_TABLE_FILE_SIZE]);
// Writes five entries with their hashes; 0, or -1 when a write failed.
int highscore_table_write(const HighscoreTable* table, PACKFILE* file);
