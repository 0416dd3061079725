#include "persist/controls.h"

#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "support/temp_dir.h"

TEST(KeyName, NamesByKeyCode)
{
    struct Case {
        int code;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {1, "A"}, {26, "Z"}, {27, "0"}, {36, "9"}, {37, "0 (Pad)"}, {46, "9 (Pad)"}, {47, "F1"}, {58, "F12"},
        {59, "ESC"}, {60, "TILDE"}, {63, "Backspace"}, {66, "}"}, {67, "Enter"}, {69, "'"}, {70, "\\"},
        // clang-format on
        {71, "\\"},
        {72, ","},
        {75, "Space"},
        {81, "Pg Down"},
        {82, "Left"},
        {85, "Down"},
        {86, "/ (Pad)"},
        {91, "Enter (Pad)"},
        {92, "Print Scroll"},
        {93, "Pause"},
        {95, "Yen"},
        {96, "Kana"},
        {KEY_LSHIFT, "L Shift"},
        {KEY_ALTGR, "Alt Gr"},
        {KEY_MENU, "Menu"},
        {KEY_CAPSLOCK, "Caps Lock"},
        {0, "undefined"},
        {94, "undefined"},
        {97, "undefined"},
        {KEY_EQUALS_PAD, "undefined"},
        {114, "undefined"},
        {KEY_MAX, "undefined"},
        {-1, "undefined"},
        {100000, "undefined"},
    };
    for (const Case& c : cases) {
        char out[KEY_NAME_SIZE];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(key_name(c.code, out), c.code);
        EXPECT_STREQ(out, c.name) << "code " << c.code;
    }
}

TEST(GamepadValue, NamesInAnyCaseElseNothing)
{
    struct Case {
        const char* value;
        InputBits bits;
    };
    // clang-format off
    const Case cases[] = {
        {"up", INPUT_UP}, {"DOWN", INPUT_DOWN}, {"Left", INPUT_LEFT}, {"rIGHT", INPUT_RIGHT}, {"JUMP", INPUT_JUMP},
        {"nothing", 0}, {"", 0}, {"enter", 0}, {"pause", 0}, {"jump ", 0}, {"jum", 0}, {"jumpy", 0}, {nullptr, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(gamepad_value_bits(c.value), c.bits) << (c.value ? c.value : "(null)");
}

class ControlsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        std::memset(const_cast<char*>(key), 0, KEY_MAX);
        std::memset(gamepad_map, 0, sizeof gamepad_map);
    }

    void TearDown() override
    {
        std::memset(const_cast<char*>(key), 0, KEY_MAX);
        TempDirTest::TearDown();
    }
};

TEST_F(ControlsTest, PollingTheKeyboard)
{
    Controls c;
    controls_set_defaults(&c);
    EXPECT_EQ(c.use_joystick, 0);
    EXPECT_EQ(c.key_left, KEY_LEFT);
    EXPECT_EQ(c.key_jump, KEY_SPACE);
    EXPECT_EQ(c.key_enter, KEY_ENTER);
    EXPECT_EQ(c.key_pause, KEY_P);

    key[KEY_P] = 1;
    controls_poll(&c, 0);
    EXPECT_EQ(c.bits, INPUT_PAUSE);
    EXPECT_EQ(input_pause(&c), -1);
    EXPECT_EQ(input_any(&c), 0); // PAUSE alone is no input

    key[KEY_SPACE] = 1;
    key[KEY_LEFT] = 1;
    controls_poll(&c, 0);
    EXPECT_EQ(input_jump(&c), -1);
    EXPECT_EQ(input_left(&c), -1);
    EXPECT_EQ(input_right(&c), 0);
    EXPECT_EQ(input_any(&c), -1);

    controls_poll(&c, 1); // joystick only: no joystick in use, nothing
    EXPECT_EQ(c.bits, 0);

    // Joystick use from an old settings file with no joystick installed adds nothing.
    c.use_joystick = -1;
    gamepad_map[0] = INPUT_UP;
    key[KEY_SPACE] = key[KEY_LEFT] = key[KEY_P] = 0;
    controls_poll(&c, 0);
    EXPECT_EQ(c.bits, 0);
}

TEST_F(ControlsTest, KeyCodesOutsideTheKeyArrayAreReplaced)
{
    Controls c;
    controls_set_defaults(&c);
    c.key_left = 0;
    c.key_right = KEY_MAX;
    c.key_jump = -3;
    c.key_pause = 1 << 30;
    c.key_up = KEY_A;
    c.key_down = KEY_MAX - 1;
    controls_poll(&c, 0); // must not index outside key[]
    controls_sanitize(&c);
    EXPECT_EQ(c.key_left, DEFAULT_KEY_LEFT);
    EXPECT_EQ(c.key_right, DEFAULT_KEY_RIGHT);
    EXPECT_EQ(c.key_jump, DEFAULT_KEY_JUMP);
    EXPECT_EQ(c.key_pause, DEFAULT_KEY_PAUSE);
    EXPECT_EQ(c.key_up, KEY_A);
    EXPECT_EQ(c.key_down, KEY_MAX - 1);
}

// Bytes above 127 are single characters, whatever text format the caller runs in (this test
// program keeps Allegro's UTF-8): a six-byte sequence must not hang the parser, and a last byte
// that opens a sequence must not take in whatever follows the file in memory.
TEST_F(ControlsTest, GamepadFileMapsDirectionsAndButtons)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<int, InputBits>> mapped; // every other input maps to nothing
    };
    // clang-format off
    const Case cases[] = {
        {"directions and buttons; down, right and b33 give nothing",
         "# my pad\nup = nothing\nleft = Right\nb1=left\nb3 = JUMP\nb32 = down\nb33 = jump\nbogus = up\n"
         "[other]\nright = jump\n",
         {{2, INPUT_RIGHT}, {4, INPUT_LEFT}, {6, INPUT_JUMP}, {35, INPUT_DOWN}}},
        {"a six-byte sequence as a value, a sequence opened by the last byte",
         "b1 = jump\nb3 = \xFD\x80\x80\x80\x80\x80\nup = jump\xC0", {{4, INPUT_JUMP}}},
        {"a six-byte sequence as a key", "b1 = jump\n\xFD\xA8\xA8\xA8\xA8\xA8 = up\nup = jump\xE2", {{4, INPUT_JUMP}}},
    };
    // clang-format on
    const int format = get_uformat();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_text("gamepad.txt", c.text);
        // The game's own configuration must survive the read.
        set_config_data("[mine]\nkept = yes\n", 18);
        ASSERT_EQ(gamepad_map_read("gamepad.txt"), 0);

        int32_t expected[GAMEPAD_MAP_SIZE] = {};
        for (const auto& m : c.mapped)
            expected[m.first] = m.second;
        for (int i = 0; i < GAMEPAD_MAP_SIZE; i++)
            EXPECT_EQ(gamepad_map[i], expected[i]) << "index " << i;
        EXPECT_STREQ(get_config_string("mine", "kept", "lost"), "yes");
        std::vector<unsigned char> after = raw_bytes("gamepad.txt");
        EXPECT_EQ(std::string(after.begin(), after.end()), c.text);
        EXPECT_EQ(get_uformat(), format);
    }
}

TEST_F(ControlsTest, UnreadableGamepadFileLeavesTheMap)
{
    gamepad_map_set_defaults();
    int32_t before[GAMEPAD_MAP_SIZE];
    std::memcpy(before, gamepad_map, sizeof before);
    EXPECT_EQ(before[0], INPUT_UP);
    EXPECT_EQ(before[3], INPUT_RIGHT);
    EXPECT_EQ(before[35], INPUT_JUMP);

    // A value trailed by whitespace up to the limit: Allegro's trimming of it is what the limit bounds.
    const std::string padded = "b1 = jump" + std::string(GAMEPAD_FILE_LIMIT - 9, ' ');
    EXPECT_EQ(gamepad_map_read("missing.txt"), -1);
    write_text("huge.txt", std::string(1 << 20, 'x')); // far beyond any real mapping
    EXPECT_EQ(gamepad_map_read("huge.txt"), -1);
    write_text("over.txt", padded + " ");
    EXPECT_EQ(gamepad_map_read("over.txt"), -1);
    ASSERT_EQ(mkfifo("pipe.txt", 0644), 0); // opening it would wait for a writer forever
    EXPECT_EQ(gamepad_map_read("pipe.txt"), -1);
    EXPECT_EQ(std::memcmp(before, gamepad_map, sizeof before), 0);

    write_text("limit.txt", padded);
    EXPECT_EQ(gamepad_map_read("limit.txt"), 0);
    EXPECT_EQ(gamepad_map[4], INPUT_JUMP);
    EXPECT_EQ(gamepad_map[0], 0);

    write_text("empty.txt", "");
    EXPECT_EQ(gamepad_map_read("empty.txt"), 0); // an empty mapping maps nothing
    for (int32_t bits : gamepad_map)
        EXPECT_EQ(bits, 0);
}

// Without a joystick driver the step only logs itself; the stored joystick switch is kept.
TEST_F(ControlsTest, NoJoystickLeavesBindingsAndMap)
{
    write_text("gamepad.txt", "b1 = up\n");
    for (int32_t stored : {0, -1}) {
        player_controls.use_joystick = stored;
        gamepad_map_load();
        EXPECT_EQ(player_controls.use_joystick, stored);
        for (int32_t bits : gamepad_map)
            EXPECT_EQ(bits, 0);
    }
    const std::vector<unsigned char> log = raw_bytes("log.txt");
    EXPECT_EQ(std::string(log.begin(), log.end()), "Installing joystick/gamepad\nInstalling joystick/gamepad\n");
    // The file itself maps: had the step read it, button 1 would give UP.
    ASSERT_EQ(gamepad_map_read("gamepad.txt"), 0);
    EXPECT_EQ(gamepad_map[4], INPUT_UP);
}
