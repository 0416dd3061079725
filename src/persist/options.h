#pragma once
// The persisted options record: 26 little-endian int32 slots, 104 bytes in tower.cfg.
#include <cstdint>

struct Options {
    int32_t music_volume; // 0..250
    int32_t sound_volume; // 0..250
    int32_t eye_candy;    // 0 Lots, 1 Some, 2 None
    int32_t rejump;       // nonzero on
    int32_t fullscreen;   // nonzero full screen
    int32_t start_floor;
    int32_t max_start_floor; // 0..9
    int32_t reserved;
    char character[64]; // folder name of the chosen character
    int32_t checksum;   // over slots 0..7
    int32_t replay_sort_key;
};
static_assert(sizeof(Options) == 104, "Options is stored as 104 bytes");

struct PACKFILE;

constexpr int OPTIONS_FILE_SIZE = 104;
constexpr int32_t OPTIONS_CHECKSUM_ADDEND = 0x2F1B; // fixed: changing either invalidates saved options
constexpr int32_t OPTIONS_CHECKSUM_FACTOR = 40503;
constexpr char DEFAULT_CHARACTER[] = "gorvin_the_trekkel";

extern Options options;          // run-wide, loaded by settings_load and saved by settings_save
extern int32_t browser_sort_key; // the replay browser's sort column (1 name, 2 score, 3 combo, 4 floor)

// Every slot but checksum to its default.
void options_set_defaults(Options* options);
// (sum of slots 0..7 + addend) x factor, wrapping in 32 bits.
int32_t options_checksum(const Options* options);
// Reads 104 bytes; a short record, a checksum mismatch or a value outside its range gives the defaults. Then sets
// browser_sort_key from the record. 1 when the stored record was taken, 0 when defaults were.
int options_read(Options* options, PACKFILE* file);
// Takes the sort key from browser_sort_key, recomputes the checksum, writes 104 bytes; 0 or -1.
int options_write(Options* options, PACKFILE* file);
// The 104 stored bytes of a record as it stands (little-endian slots).
void options_encode(const Options* options, unsigned char out[OPTIONS_FILE_SIZE]);
