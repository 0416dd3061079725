#pragma once
// The persisted options record: 26 little-endian int32 slots, 104 bytes in tower.cfg.
#include <cstdint>

struct Options {
    int32_t music_volume;    // 0..250
    int32_t sound_volume;    // 0..250
    int32_t eye_candy;       // 0 Lots, 1 Some, 2 None
    int32_t rejump;          // nonzero on
    int32_t fullscreen;      // nonzero full screen
    int32_t start_floor;
    int32_t max_start_floor; // 0..9
    int32_t reserved;
    char character[64];      // folder name of the chosen character
    int32_t checksum;        // over slots 0..7
    int32_t replay_sort_key;
};
static_assert(sizeof(Options) == 104, "Options is stored as 104 bytes");
