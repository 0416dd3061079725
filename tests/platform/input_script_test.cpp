// The test input script's language: key names as the end-to-end tests write them, and command lines.
#include <allegro.h>
#include <gtest/gtest.h>

#include "platform/input_script.h"

namespace {

// Names are case-sensitive: "A" and "a" both give KEY_A, but "return" and "Enter" are refused, as
// are F0 and F13, and any refused name gives 0.
TEST(InputScript, KeyNamesAreXdotoolsAndRoundTrip)
{
    struct Case {
        const char* name;
        int scancode;
    };
    // clang-format off
    const Case cases[] = {
        {"Return", KEY_ENTER}, {"Escape", KEY_ESC}, {"space", KEY_SPACE}, {"BackSpace", KEY_BACKSPACE},
        {"Left", KEY_LEFT},    {"a", KEY_A},        {"z", KEY_Z},         {"A", KEY_A},
        {"0", KEY_0},          {"9", KEY_9},        {"F1", KEY_F1},       {"F12", KEY_F12},
        {"period", KEY_STOP},  {"slash", KEY_SLASH},
        {"F13", 0}, {"F0", 0}, {"Enter", 0}, {"aa", 0}, {"", 0}, {"return", 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(input_script_scancode(c.name), c.scancode) << c.name;
    // Every key the report names can be named back in a script.
    for (int scancode = 1; scancode < KEY_MAX; scancode++) {
        // Names starting with "key" are the numbered fallback for keys without a script name, and
        // are skipped.
        const std::string name = input_script_key_name(scancode);
        if (name.rfind("key", 0) != 0) {
            EXPECT_EQ(input_script_scancode(name), scancode) << name;
        }
    }
    EXPECT_EQ(input_script_key_name(KEY_ENTER), "Return");
    // Caps lock has no script name, so it is reported by its number.
    EXPECT_EQ(input_script_key_name(KEY_CAPSLOCK), "key" + std::to_string(KEY_CAPSLOCK));
}

// press needs a key and a count from 1, wait a count up to 100000 with negatives refused, down and
// up a key alone. An extra word, an unknown key or command, or an empty line is refused. Spaces
// around the line are allowed, and a capital letter sets capital.
TEST(InputScript, CommandLines)
{
    struct Case {
        const char* line;
        bool taken;
        InputCommand::Kind kind;
        int scancode;
        int ticks;
        bool capital;
    };
    const Case cases[] = {
        {"press Return 6", true, InputCommand::PRESS, KEY_ENTER, 6, false},
        {"press A 1", true, InputCommand::PRESS, KEY_A, 1, true},
        {"  wait 50  ", true, InputCommand::WAIT, 0, 50, false},
        {"down Right", true, InputCommand::DOWN, KEY_RIGHT, 0, false},
        {"up Right", true, InputCommand::UP, KEY_RIGHT, 0, false},
        {"wait 100000", true, InputCommand::WAIT, 0, 100000, false},
        {"press Return", false, InputCommand::WAIT, 0, 0, false},
        {"press Return 0", false, InputCommand::WAIT, 0, 0, false},
        {"wait -3", false, InputCommand::WAIT, 0, 0, false},
        {"wait 100001", false, InputCommand::WAIT, 0, 0, false},
        {"wait 5 more", false, InputCommand::WAIT, 0, 0, false},
        {"down Right 5", false, InputCommand::WAIT, 0, 0, false},
        {"press Nokey 5", false, InputCommand::WAIT, 0, 0, false},
        {"jump 5", false, InputCommand::WAIT, 0, 0, false},
        {"", false, InputCommand::WAIT, 0, 0, false},
    };
    for (const Case& c : cases) {
        InputCommand got;
        // No accepted line yields ticks -1, so it shows whether a refused line wrote into the
        // command.
        got.ticks = -1;
        ASSERT_EQ(input_script_parse(c.line, &got), c.taken) << c.line;
        if (!c.taken) {
            EXPECT_EQ(got.ticks, -1) << c.line << ": a refused line changed the command";
            continue;
        }
        EXPECT_EQ(got.kind, c.kind) << c.line;
        EXPECT_EQ(got.scancode, c.scancode) << c.line;
        EXPECT_EQ(got.ticks, c.ticks) << c.line;
        EXPECT_EQ(got.capital, c.capital) << c.line;
    }
}

} // namespace
