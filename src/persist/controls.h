#pragma once
// Input: seven key bindings, an optional joystick and the bit set of the controls down at the last poll.
#include <cstdint>

#include "core/input.h"

// Allegro key codes of the default bindings (KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_SPACE, KEY_ENTER, KEY_P).
constexpr int32_t DEFAULT_KEY_LEFT = 82;
constexpr int32_t DEFAULT_KEY_RIGHT = 83;
constexpr int32_t DEFAULT_KEY_UP = 84;
constexpr int32_t DEFAULT_KEY_DOWN = 85;
constexpr int32_t DEFAULT_KEY_JUMP = 75;
constexpr int32_t DEFAULT_KEY_ENTER = 67;
constexpr int32_t DEFAULT_KEY_PAUSE = 16;

// Gamepad inputs: 0 stick up, 1 down, 2 left, 3 right, 4..35 buttons 1..32.
constexpr int GAMEPAD_MAP_SIZE = 36;
constexpr int GAMEPAD_BUTTONS = 32;
constexpr int KEY_NAME_SIZE = 16; // room for the longest key name and its NUL
// A real mapping is a few hundred bytes. Allegro trims the whitespace after a value in time that
// grows with the square of its length, so a larger file could stall the start for seconds.
constexpr long GAMEPAD_FILE_LIMIT = 8 * 1024;

extern Controls player_controls;              // the player's bindings, loaded from and saved to tower.cfg
extern Controls menu_controls;                // the menus' own record: default keys, no joystick, never saved
extern int32_t gamepad_map[GAMEPAD_MAP_SIZE]; // InputBits each stick direction or button adds; run-wide

// Default keys, no joystick, no bits.
void controls_set_defaults(Controls* controls);
// Replaces every key code outside Allegro's key array (1..KEY_MAX-1) by that field's default.
void controls_sanitize(Controls* controls);
// Recomputes bits from joystick 0 (when use_joystick) and, unless joystick_only, the keyboard.
void controls_poll(Controls* controls, int joystick_only);

// Bit tests: -1 when the control was down at the last poll, else 0.
int input_left(const Controls* controls);
int input_right(const Controls* controls);
int input_up(const Controls* controls);
int input_down(const Controls* controls);
int input_jump(const Controls* controls);
int input_enter(const Controls* controls);
int input_pause(const Controls* controls);
// Any control but PAUSE.
int input_any(const Controls* controls);

// Start-up step: installs the joystick and, on success, switches it on and fills gamepad_map.
void gamepad_map_load();
// Stick directions to their arrows, every button to JUMP.
void gamepad_map_set_defaults();
// Fills gamepad_map from an Allegro configuration file; Allegro's current configuration is kept.
// Returns 0, or -1 (map untouched) when the file cannot be read or is larger than GAMEPAD_FILE_LIMIT.
int gamepad_map_read(const char* path);
// InputBits a mapping value names: up, down, left, right or jump in any letter case; anything else 0.
InputBits gamepad_value_bits(const char* value);

// Writes the key's display name ("undefined" for codes without one) into out, which holds
// KEY_NAME_SIZE bytes, and returns the code.
int key_name(int code, char* out);
