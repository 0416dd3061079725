#pragma once
// The controls held at one tick, as the game and its recordings see them.
#include <cstdint>

using InputBits = uint8_t;
constexpr InputBits INPUT_LEFT = 0x01;
constexpr InputBits INPUT_RIGHT = 0x02;
constexpr InputBits INPUT_UP = 0x04;
constexpr InputBits INPUT_DOWN = 0x08;
constexpr InputBits INPUT_JUMP = 0x10;
constexpr InputBits INPUT_ENTER = 0x20;
constexpr InputBits INPUT_PAUSE = 0x40;
constexpr InputBits INPUT_REPLAY_END = 0x80; // never produced by polling
constexpr InputBits INPUT_ANY_MASK = 0xBF;   // every control but PAUSE

// Nine little-endian int32 values; the same 36 bytes are stored in tower.cfg.
struct Controls {
    int32_t use_joystick;
    int32_t key_left;
    int32_t key_right;
    int32_t key_up;
    int32_t key_down;
    int32_t key_jump;
    int32_t key_enter;
    int32_t key_pause;
    int32_t bits; // InputBits of the last poll, low byte only
};
static_assert(sizeof(Controls) == 36, "Controls is stored as 36 bytes");
