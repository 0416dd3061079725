/*
 * Turns the keyboard and joystick 0 into a set of InputBits for each Controls record.
 * controls_poll ORs keyboard bits, looked up through BINDINGS, with joystick bits, looked up
 * through gamepad_map, and input_* then test that set. gamepad_map is shared by the whole run and
 * filled once by gamepad_map_load, either from gamepad.txt through Allegro's configuration parser
 * or from defaults. Until it is filled, every map slot is zero, so the joystick adds nothing.
 * key_name gives display text for the Allegro key codes.
 */
#include "persist/controls.h"

#include <allegro.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/log.h"

// Start-up and the main menu set these again; the defaults here keep an early poll harmless.
// clang-format off
Controls player_controls = {0, DEFAULT_KEY_LEFT, DEFAULT_KEY_RIGHT, DEFAULT_KEY_UP, DEFAULT_KEY_DOWN,
                            DEFAULT_KEY_JUMP, DEFAULT_KEY_ENTER, DEFAULT_KEY_PAUSE, 0};
// clang-format on
Controls menu_controls = player_controls;
// Slots 0..3 are the stick directions and 4..35 are buttons 1..32. Each holds the InputBits that
// input adds when it is down.
int32_t gamepad_map[GAMEPAD_MAP_SIZE];

namespace {
const char* const GAMEPAD_FILE = "gamepad.txt";

// Config keys of the stick directions in map order, then "b1".."b32".
const char* const STICK_KEYS[] = {"up", "down", "left", "right"};
// The stick fills the first four map slots, so button b sits at slot STICK_INPUTS + b - 1.
constexpr int STICK_INPUTS = 4;

struct ValueName {
    const char* name;
    InputBits bits;
};
// Only these five names are accepted, so enter and pause cannot be put on the gamepad.
const ValueName VALUE_NAMES[] = {
    {"up", INPUT_UP}, {"down", INPUT_DOWN}, {"left", INPUT_LEFT}, {"right", INPUT_RIGHT}, {"jump", INPUT_JUMP},
};

// Key binding fields with their bit and default, in the order the keyboard is polled.
struct Binding {
    // A member pointer, so this one table drives defaults, sanitizing and keyboard polling alike.
    int32_t Controls::*field;
    InputBits bit;
    int32_t default_code;
};
// clang-format off
const Binding BINDINGS[] = {
    {&Controls::key_up, INPUT_UP, DEFAULT_KEY_UP},
    {&Controls::key_down, INPUT_DOWN, DEFAULT_KEY_DOWN},
    {&Controls::key_left, INPUT_LEFT, DEFAULT_KEY_LEFT},
    {&Controls::key_right, INPUT_RIGHT, DEFAULT_KEY_RIGHT},
    {&Controls::key_jump, INPUT_JUMP, DEFAULT_KEY_JUMP},
    {&Controls::key_enter, INPUT_ENTER, DEFAULT_KEY_ENTER},
    {&Controls::key_pause, INPUT_PAUSE, DEFAULT_KEY_PAUSE},
};
// clang-format on

// Display names by Allegro key code; null where a code has no name. The modifier keys sit at
// the top of this Allegro's key array (KEY_LSHIFT .. KEY_CAPSLOCK), after the codes it leaves unnamed.
// clang-format off
const char* const KEY_NAMES[KEY_MAX] = {
    nullptr, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "0 (Pad)", "1 (Pad)", "2 (Pad)", "3 (Pad)", "4 (Pad)", "5 (Pad)", "6 (Pad)", "7 (Pad)", "8 (Pad)", "9 (Pad)",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "ESC", "TILDE", "-", "=", "Backspace", "Tab", "{", "}",
    "Enter", ":", "'", "\\", "\\", ",", ".", "/", "Space",
    "Insert", "Delete", "Home", "End", "Pg Up", "Pg Down", "Left", "Right", "Up", "Down",
    "/ (Pad)", "*", "- (Pad)", "+ (Pad)", "Del (Pad)", "Enter (Pad)", "Print Scroll", "Pause",
    nullptr, "Yen", "Kana",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 97..105
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 106..114
    "L Shift", "R Shift", "L Ctrl", "R Ctrl", "Alt", "Alt Gr", "Left Win", "Right Win", "Menu",
    "Scroll Lock", "Num Lock", "Caps Lock",
};
// clang-format on
static_assert(KEY_PAUSE == 93 && KEY_KANA == 96, "named codes up to Kana follow Allegro's numbering");
// The build fails if Allegro's numbering moves, which keeps KEY_NAMES indexed by the right codes.
static_assert(KEY_LSHIFT == 115 && KEY_CAPSLOCK == 126 && KEY_MAX == 127, "modifier names follow Allegro's numbering");

// This is the range keyboard_bits uses to index Allegro's key[] array.
bool key_code_valid(int32_t code) { return code >= 1 && code < KEY_MAX; }

// Stops at the first NUL and matches only when both strings end together. For example, "UP"
// matches "up", but "upx" does not.
bool same_text_ignoring_case(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

InputBits poll_joystick_bits()
{
    poll_joystick();
    if (num_joysticks < 1)
        return 0;
    const JOYSTICK_INFO& pad = joy[0];
    InputBits bits = 0;
    const JOYSTICK_AXIS_INFO* axis = pad.stick[0].axis;
    // Allegro's d1 flag is left or up and d2 is right or down. Axis 1 is read first to follow the
    // up, down, left, right slot order.
    const bool pushed[STICK_INPUTS] = {axis[1].d1 != 0, axis[1].d2 != 0, axis[0].d1 != 0, axis[0].d2 != 0};
    for (int i = 0; i < STICK_INPUTS; i++)
        if (pushed[i])
            bits |= InputBits(gamepad_map[i]);
    // Buttons past GAMEPAD_BUTTONS are ignored, so gamepad_map is never indexed past its end.
    for (int i = 0; i < pad.num_buttons && i < GAMEPAD_BUTTONS; i++)
        if (pad.button[i].b)
            bits |= InputBits(gamepad_map[STICK_INPUTS + i]);
    return bits;
}

InputBits keyboard_bits(const Controls& controls)
{
    InputBits bits = 0;
    for (const Binding& binding : BINDINGS) {
        const int32_t code = controls.*binding.field;
        // An invalid code is skipped rather than used as an index into key[].
        if (key_code_valid(code) && key[code])
            bits |= binding.bit;
    }
    return bits;
}

// Reads the mapping from the current Allegro configuration.
void read_current_config()
{
    for (int i = 0; i < STICK_INPUTS; i++)
        gamepad_map[i] = gamepad_value_bits(get_config_string(nullptr, STICK_KEYS[i], "nothing"));
    // Big enough for "b32" and its NUL.
    char name[8];
    for (int b = 1; b <= GAMEPAD_BUTTONS; b++) {
        std::snprintf(name, sizeof name, "b%d", b);
        // For example, b1 goes to slot 4 and b32 to slot 35.
        gamepad_map[STICK_INPUTS + b - 1] = gamepad_value_bits(get_config_string(nullptr, name, "nothing"));
    }
}
} // namespace

void controls_set_defaults(Controls* controls)
{
    controls->use_joystick = 0;
    for (const Binding& binding : BINDINGS)
        controls->*binding.field = binding.default_code;
    controls->bits = 0;
}

// Only the key fields change; use_joystick and bits are left as they are.
void controls_sanitize(Controls* controls)
{
    for (const Binding& binding : BINDINGS)
        if (!key_code_valid(controls->*binding.field))
            controls->*binding.field = binding.default_code;
}

void controls_poll(Controls* controls, int joystick_only)
{
    InputBits bits = 0;
    if (controls->use_joystick)
        bits |= poll_joystick_bits();
    if (!joystick_only)
        bits |= keyboard_bits(*controls);
    // Rebuilt from zero on every call, so a control that was released drops out.
    controls->bits = bits;
}

// Every test returns -1 for true, not 1.
int input_left(const Controls* c) { return (c->bits & INPUT_LEFT) ? -1 : 0; }
int input_right(const Controls* c) { return (c->bits & INPUT_RIGHT) ? -1 : 0; }
int input_up(const Controls* c) { return (c->bits & INPUT_UP) ? -1 : 0; }
int input_down(const Controls* c) { return (c->bits & INPUT_DOWN) ? -1 : 0; }
int input_jump(const Controls* c) { return (c->bits & INPUT_JUMP) ? -1 : 0; }
int input_enter(const Controls* c) { return (c->bits & INPUT_ENTER) ? -1 : 0; }
int input_pause(const Controls* c) { return (c->bits & INPUT_PAUSE) ? -1 : 0; }
int input_any(const Controls* c) { return (c->bits & INPUT_ANY_MASK) ? -1 : 0; }

InputBits gamepad_value_bits(const char* value)
{
    // Null, "nothing" and any unknown word all map to 0, meaning the input does nothing.
    if (!value)
        return 0;
    for (const ValueName& v : VALUE_NAMES)
        if (same_text_ignoring_case(value, v.name))
            return v.bits;
    return 0;
}

void gamepad_map_set_defaults()
{
    const InputBits stick[STICK_INPUTS] = {INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT};
    for (int i = 0; i < STICK_INPUTS; i++)
        gamepad_map[i] = stick[i];
    // Every button, 1 to 32, becomes jump.
    for (int i = STICK_INPUTS; i < GAMEPAD_MAP_SIZE; i++)
        gamepad_map[i] = INPUT_JUMP;
}

int gamepad_map_read(const char* path)
{
    // Checks run in order (regular file, size cap, open), and each failure returns before
    // gamepad_map is touched.
    if (!file_is_regular(path))
        return -1;
    const int64_t size = file_size_ex(path);
    if (size < 0 || size > GAMEPAD_FILE_LIMIT)
        return -1;
    PACKFILE* file = pack_fopen(path, F_READ);
    if (!file)
        return -1;
    // One extra byte for the terminating NUL written below.
    char* text = static_cast<char*>(std::malloc(size_t(size) + 1));
    // -1 stands in for a failed allocation, so both that and a failed read free the buffer and
    // return.
    const long got = text ? pack_fread(text, long(size), file) : -1;
    pack_fclose(file);
    if (got < 0) {
        std::free(text);
        return -1;
    }
    // Allegro's parser may look one character past the length it is given.
    text[got] = 0;
    // From memory, so Allegro never writes back to gamepad.txt; the current configuration returns after.
    // Parsed as single bytes whatever text format the caller runs in: decoded as UTF-8, a stray
    // six-byte sequence leaves Allegro's parser measuring a character forever.
    const int text_format = get_uformat();
    set_uformat(U_ASCII);
    // Pushing the state brings back the game's own configuration after the file has been parsed.
    push_config_state();
    set_config_data(text, int(got));
    read_current_config();
    pop_config_state();
    set_uformat(text_format);
    std::free(text);
    return 0;
}

void gamepad_map_load()
{
    write_log("Installing joystick/gamepad");
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0)
        return;
    // The joystick is switched on before the file step, so it is on whether the map comes from the
    // file or from defaults.
    player_controls.use_joystick = -1;
    write_log(" gamepad has %d buttons", num_joysticks > 0 ? joy[0].num_buttons : 0);
    if (!exists(GAMEPAD_FILE)) {
        write_log(" gamepad.txt is missing, setting defaults");
        gamepad_map_set_defaults();
        return;
    }
    write_log(" getting values from gamepad.txt");
    // A file that is not regular, is too large or cannot be read falls back to the defaults
    // instead of a map of zeros.
    if (gamepad_map_read(GAMEPAD_FILE) != 0) {
        write_log(" *** gamepad.txt unreadable, setting defaults");
        gamepad_map_set_defaults();
    }
}

int key_name(int code, char* out)
{
    // Out-of-range codes and codes without a name both give "undefined". snprintf cuts any name
    // longer than KEY_NAME_SIZE - 1.
    const char* name = code >= 0 && code < KEY_MAX && KEY_NAMES[code] ? KEY_NAMES[code] : "undefined";
    std::snprintf(out, KEY_NAME_SIZE, "%s", name);
    // The code is returned unchanged, so a call can sit inside an expression.
    return code;
}
