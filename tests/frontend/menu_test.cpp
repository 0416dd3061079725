// The menu engine driven headless: key sequences against cursor and code, value edits, item texts,
// the repeat counter and key capture.
#include "frontend/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "persist/controls.h"
#include "platform/gamedata.h"

namespace {

// One pass of input: the bits of the player's and the menus' controls and whether ESC is down.
struct Press {
    // player goes to the Controls passed to menu_step, own goes to the menu's own Controls, and
    // esc goes to Allegro's key[KEY_ESC].
    InputBits player;
    InputBits own;
    bool esc;
};
constexpr Press UP{0, INPUT_UP, false};
constexpr Press DOWN{0, INPUT_DOWN, false};
constexpr Press ESC{0, 0, true};
constexpr Press ENTER{0, INPUT_ENTER, false};
// SPACE and ENTER reach the menu through its own controls, while the PAD_ presses arrive only
// through the player's controls, which menu_step takes as an argument.
constexpr Press SPACE{0, INPUT_JUMP, false};
constexpr Press PAD_JUMP{INPUT_JUMP, 0, false};
constexpr Press PAD_UP{INPUT_UP, 0, false};
constexpr Press LEFT{0, INPUT_LEFT, false};
constexpr Press RIGHT{0, INPUT_RIGHT, false};
// ESC_ENTER and UP_DOWN hold two inputs down in the same pass.
constexpr Press ESC_ENTER{0, INPUT_ENTER, true};
constexpr Press UP_DOWN{0, INPUT_UP | INPUT_DOWN, false};

// Codes no menu item gives: beside the named ones, between them and past them.
constexpr int UNUSED_CODES[] = {99, 102, 106, 126};

class MenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
    }

    // Each test gets a fresh 640x480 target and a 12x10 cursor filled with colour 9, so the
    // drawing test can find the cursor by its colour. Both Controls start from defaults, and drive
    // then overwrites their bits on every pass.
    void SetUp() override
    {
        target = create_bitmap_ex(8, 640, 480);
        cursor = create_bitmap_ex(8, 12, 10);
        clear_to_color(cursor, 9);
        controls_set_defaults(&player);
        controls_set_defaults(&own);
        menu = Menu{font, 0, &own, cursor, 0, nullptr, 10};
    }

    void TearDown() override
    {
        // key is Allegro's global array, so ESC is released here in case a test stopped with it
        // held down.
        key[KEY_ESC] = 0;
        destroy_bitmap(target);
        destroy_bitmap(cursor);
    }

    // Runs the presses from `start`; returns the code of the last one.
    int drive(MenuItem* items, int start, const std::vector<Press>& presses, void** value = nullptr)
    {
        // menu_reset puts the cursor on start, and each press then gets one menu_step drawn at
        // (40, 270). Codes from earlier presses are dropped: in {ESC, ESC} the first press moves
        // to Exit and returns MC_NONE, so only the second press's MC_EXIT comes back.
        menu_reset(items, &menu, start);
        int code = MC_NONE;
        for (const Press& p : presses) {
            player.bits = p.player;
            own.bits = p.own;
            key[KEY_ESC] = p.esc;
            code = menu_step(target, items, &menu, &player, 40, 270, value);
        }
        key[KEY_ESC] = 0;
        return code;
    }

    // Counts MI_CURSOR items up to and including the one flagged MI_END, so the list must end with
    // that flag.
    static int cursor_items(const MenuItem* items)
    {
        int n = 0;
        for (int k = 0;; ++k) {
            n += (items[k].flags & MI_CURSOR) != 0;
            if (items[k].flags & MI_END)
                return n;
        }
    }

    BITMAP* target = nullptr;
    BITMAP* cursor = nullptr;
    Controls player{};
    Controls own{};
    Menu menu{};
};

TEST_F(MenuTest, KeySequencesMoveTheCursorAndReturnCodes)
{
    struct Case {
        const char* what;
        MenuItem* items;
        int start;
        std::vector<Press> presses;
        int cursor;
        int code;
    };
    // The menus are globals shared by all cases, and drive's reset puts the cursor back each time.
    // In menu_main, Exit is item 4 of five; in the leaderboard menu, UP twice from 0 wraps to 4
    // and then lands on 3.
    const Case cases[] = {
        {"UP on the first item wraps to Exit", menu_main, 0, {UP}, 4, MC_NONE},
        {"DOWN on the last item wraps to the first", menu_main, 4, {DOWN}, 0, MC_NONE},
        {"UP and DOWN together stay", menu_main, 2, {UP_DOWN}, 2, MC_NONE},
        {"a pad's UP moves too", menu_main, 1, {PAD_UP}, 0, MC_NONE},
        {"ENTER chooses Start Game", menu_main, 0, {ENTER}, 0, MC_START},
        {"SPACE chooses Load Replay", menu_main, 1, {SPACE}, 1, MC_LOAD_REPLAY},
        {"a pad's button chooses Instructions", menu_main, 2, {PAD_JUMP}, 2, MC_INSTRUCTIONS},
        {"Options opens its submenu", menu_main, 3, {ENTER}, 3, MC_SUBMENU},
        {"ESC goes to Exit without choosing it", menu_main, 1, {ESC}, 4, MC_NONE},
        {"ESC held on Exit chooses it", menu_main, 1, {ESC, ESC}, 4, MC_EXIT},
        {"ESC with ENTER chooses the last item", menu_main, 0, {ESC_ENTER}, 4, MC_EXIT},
        {"ESC held in a submenu leaves it", menu_controls_page, 2, {ESC, ESC}, 5, MC_BACK},
        {"ESC held in the after-game menu goes to the main menu", menu_after_game, 0, {ESC, ESC}, 3, MC_BACK},
        {"DOWN then ENTER in the after-game menu", menu_after_game, 0, {DOWN, ENTER}, 1, MC_WATCH_REPLAY},
        {"ESC held in the after-game menu with a leaderboard still leaves",
         menu_after_game_board,
         0,
         {ESC, ESC},
         4,
         MC_BACK},
        {"UP from the top reaches Send to Leaderboard", menu_after_game_board, 0, {UP, UP, ENTER}, 3, MC_SEND_BOARD},
        {"LEFT on Eye Candy walks towards None", menu_gfx_options, 0, {LEFT}, 0, MC_CHOICE_NEXT},
        {"RIGHT on Eye Candy walks towards Lots", menu_gfx_options, 0, {RIGHT}, 0, MC_DEC},
        {"RIGHT wins over LEFT", menu_sound_options, 1, {Press{0, INPUT_LEFT | INPUT_RIGHT, false}}, 1, MC_SLIDER_UP},
        {"LEFT on a plain item asks nothing", menu_main, 0, {LEFT}, 0, MC_NONE},
        {"ENTER on a key item captures", menu_controls_page, 0, {ENTER}, 0, MC_CAPTURE_KEY},
        {"DOWN to Start floor then RIGHT", menu_game_options, 0, {DOWN, RIGHT}, 1, MC_INC_FLOOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drive(c.items, c.start, c.presses), c.code);
        EXPECT_EQ(menu.cursor, c.cursor);
        // Besides the code, each case checks the cursor field, that the item there carries
        // MI_CURSOR, and that no other item does.
        EXPECT_TRUE(c.items[c.cursor].flags & MI_CURSOR);
        EXPECT_EQ(cursor_items(c.items), 1);
    }
}

TEST_F(MenuTest, NoControlsMeansNoInputAndTheCursorItemsValueIsHandedOut)
{
    // With the player's controls null, DOWN, ENTER and ESC on the menu's own controls are all
    // ignored: the cursor stays on Options and the code is MC_NONE.
    own.bits = INPUT_DOWN | INPUT_ENTER;
    key[KEY_ESC] = 1;
    menu_reset(menu_main, &menu, 3);
    void* value = nullptr;
    EXPECT_EQ(menu_step(target, menu_main, &menu, nullptr, 40, 270, &value), MC_NONE);
    EXPECT_EQ(menu.cursor, 3);
    // The cursor item's value comes out through the pointer: the Options item's value is the
    // menu_options submenu, and two DOWNs there reach the item whose value is menu_sound_options.
    EXPECT_EQ(value, menu_options);
    EXPECT_EQ(drive(menu_options, 0, {DOWN, DOWN}, &value), MC_NONE);
    EXPECT_EQ(value, menu_sound_options);
}

TEST_F(MenuTest, ResetPutsOneCursorAndTakesTheLineHeight)
{
    for (int index : {0, 3, 4}) {
        // Every item is marked first, so the check shows that reset clears all the others while
        // leaving the MI_END flag on the last item.
        for (int k = 0; k < 5; ++k)
            menu_main[k].flags |= MI_CURSOR;
        menu_reset(menu_main, &menu, index);
        EXPECT_EQ(cursor_items(menu_main), 1);
        EXPECT_TRUE(menu_main[index].flags & MI_CURSOR);
        EXPECT_TRUE(menu_main[4].flags & MI_END);
    }
    EXPECT_EQ(menu.line_height, text_height(font));
}

TEST(MenuEdit, CodesEditValueRecordsWithinTheirLimits)
{
    struct Case {
        const char* what;
        int code;
        std::vector<int32_t> before; // the record's int32 fields
        int32_t after;               // its first field afterwards
    };
    // The record mirrors the value structs as int32 fields, with the value first. A slider is
    // {value, min, max, step}: 150 up adds 25 to make 175, and 240 up clamps at 250. Eye Candy is
    // {index, 3}, where MC_CHOICE_NEXT moves towards index 2 (None) and MC_DEC towards 0. A start
    // floor of {0, 0} has nowhere to go. A toggle turns any nonzero value into 0 and 0 into -1.
    const Case cases[] = {
        {"slider up stops at max", MC_SLIDER_UP, {240, 0, 250, 25}, 250},
        {"slider up a step", MC_SLIDER_UP, {150, 0, 250, 25}, 175},
        {"slider down stops at min", MC_SLIDER_DOWN, {0, 0, 250, 25}, 0},
        {"slider down a step", MC_SLIDER_DOWN, {25, 0, 250, 25}, 0},
        {"Eye Candy at None stays", MC_CHOICE_NEXT, {2, 3}, 2},
        {"Eye Candy towards None", MC_CHOICE_NEXT, {0, 3}, 1},
        {"Eye Candy at Lots stays", MC_DEC, {0, 3}, 0},
        {"start floor without unlocks stays", MC_INC_FLOOR, {0, 0}, 0},
        {"start floor up to its limit", MC_INC_FLOOR, {2, 3}, 3},
        {"start floor at its limit stays", MC_INC_FLOOR, {3, 3}, 3},
        {"start floor down", MC_DEC_FLOOR, {3, 3}, 2},
        {"character down stops at 0", MC_DEC_CHARACTER, {0, 4}, 0},
        {"character up", MC_INC_CHARACTER, {1, 4}, 2},
        {"toggle off to on", MC_TOGGLE, {0}, -1},
        {"toggle on to off", MC_TOGGLE, {-1}, 0},
        {"toggle a stored 1 to off", MC_TOGGLE, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> record = c.before;
        EXPECT_EQ(menu_edit_value(c.code, record.data()), 1);
        EXPECT_EQ(record[0], c.after);
        EXPECT_TRUE(std::equal(record.begin() + 1, record.end(), c.before.begin() + 1)); // limits untouched
    }
    int32_t untouched = 7;
    // Codes that edit nothing return 0 and leave the record as it was.
    for (int code : {MC_NONE, MC_SUBMENU, MC_START, MC_CAPTURE_KEY, MC_BACK, UNUSED_CODES[0]})
        EXPECT_EQ(menu_edit_value(code, &untouched), 0) << code;
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(menu_edit_value(MC_SLIDER_UP, nullptr), 1); // an item without a value changes nothing
}

TEST(MenuEdit, CallerCodesEndTheRun)
{
    // True only for the codes the caller must act on; false for codes the menu handles itself and
    // for the unused codes.
    for (int code : {MC_START, MC_INSTRUCTIONS, MC_RETURN_105, MC_EXIT, MC_BACK, MC_LOAD_REPLAY, MC_SAVE_REPLAY,
                     MC_WATCH_REPLAY, MC_SEND_BOARD})
        EXPECT_TRUE(menu_code_for_caller(code)) << code;
    for (int code : {MC_NONE, MC_SUBMENU, MC_SLIDER_UP, MC_SLIDER_DOWN, MC_DEC, MC_CHOICE_NEXT, MC_TOGGLE,
                     MC_CAPTURE_KEY, MC_DEC_FLOOR, MC_INC_FLOOR, MC_DEC_CHARACTER, MC_INC_CHARACTER})
        EXPECT_FALSE(menu_code_for_caller(code)) << code;
    for (int code : UNUSED_CODES)
        EXPECT_FALSE(menu_code_for_caller(code)) << code;
}

TEST(MenuText, ItemsShowTheirValues)
{
    MenuSlider slider{150, 0, 250, 25};
    MenuSlider full{250, 0, 250, 25};
    MenuChoice choice{2, 3, {"Lots", "Some", "None"}};
    MenuRange range{0, 0};
    int32_t yes = -1, no = 0, left = KEY_LEFT;
    struct Case {
        MenuItem item;
        const char* text;
    };
    // A slider shows one mark per step from min to max: 150 of 250 in steps of 25 gives six '}'
    // then four '{', and 250 gives ten '}', with MI_CURSOR making no difference. A yes/no item
    // shows YES for -1 and NO for 0; icon and preview items show only their label and a colon, and
    // an item with no value shows only its label.
    const Case cases[] = {
        {{"Sound", MC_NONE, MC_SLIDER_DOWN, MC_SLIDER_UP, MI_SLIDER, &slider}, "Sound:}}}}}}{{{{"},
        {{"Music", MC_NONE, MC_SLIDER_DOWN, MC_SLIDER_UP, MI_SLIDER | MI_CURSOR, &full}, "Music:}}}}}}}}}}"},
        {{"Eye Candy", MC_NONE, MC_CHOICE_NEXT, MC_DEC, MI_CHOICE, &choice}, "Eye Candy: None"},
        {{"Fullscreen", MC_TOGGLE, MC_NONE, MC_NONE, MI_YESNO, &yes}, "Fullscreen: YES"},
        {{"ReJump", MC_TOGGLE, MC_NONE, MC_NONE, MI_YESNO, &no}, "ReJump: NO"},
        {{"LEFT", MC_CAPTURE_KEY, MC_NONE, MC_NONE, MI_KEY, &left}, "LEFT: (Left)"},
        {{"Start floor", MC_NONE, MC_DEC_FLOOR, MC_INC_FLOOR, MI_ICONS, &range}, "Start floor:"},
        {{"Character", MC_NONE, MC_DEC_CHARACTER, MC_INC_CHARACTER, MI_PREVIEW, &range}, "Character:"},
        {{"Back", MC_BACK, MC_NONE, MC_NONE, MI_END, nullptr}, "Back"},
    };
    char text[MENU_TEXT_SIZE];
    for (const Case& c : cases) {
        menu_item_text(&c.item, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(MenuText, KeyCodesWithoutANameShowUndefined)
{
    // The most negative int32 is written as -2147483647 - 1 because 2147483648 on its own does not
    // fit in an int.
    for (int32_t code : {0, -1, 97, 114, 127, 200, -2147483647 - 1}) {
        MenuItem item{"JUMP", MC_CAPTURE_KEY, MC_NONE, MC_NONE, MI_KEY, &code};
        char text[MENU_TEXT_SIZE];
        menu_item_text(&item, text);
        EXPECT_STREQ(text, "JUMP: (undefined)") << code;
    }
}

TEST(MenuRepeat, AHeldControlActsAgainEvery40Passes)
{
    int counter = 0;
    std::vector<int> accepted_at;
    // A new press is not accepted at once: held from a zero counter, passes 1 to 39 are refused.
    for (int pass = 1; pass <= 100; ++pass)
        if (menu_repeat(&counter, 1))
            accepted_at.push_back(pass);
    EXPECT_EQ(accepted_at, (std::vector<int>{40, 80}));
    EXPECT_EQ(menu_repeat(&counter, 0), 1); // released: accepted at once
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(menu_repeat(&counter, 1), 0); // pressed again: not before 40 passes
}

TEST(MenuCapture, HighestKeyDownWinsAndEscKeepsTheBinding)
{
    struct Case {
        const char* what;
        std::vector<int> down;
        int code;
    };
    // The scan returns the highest-numbered key that is down. ESC alone returns the binding passed
    // in (KEY_P here), but any higher key beside it wins, and with nothing down the answer is 0.
    // KEY_MAX - 1 shows that the last slot is scanned.
    const Case cases[] = {
        {"nothing down", {}, 0},
        {"one key", {KEY_Z}, KEY_Z},
        {"two keys give the higher code", {KEY_A, KEY_SPACE}, KEY_SPACE},
        {"ESC keeps the old key", {KEY_ESC}, KEY_P},
        {"ESC below another key", {KEY_ESC, KEY_UP}, KEY_UP},
        {"the last code of the array", {KEY_MAX - 1}, KEY_MAX - 1},
    };
    for (const Case& c : cases) {
        // Zeroed for each case so keys from earlier cases do not stay down.
        char keys[KEY_MAX] = {};
        for (int k : c.down)
            keys[k] = 1;
        EXPECT_EQ(menu_capture_scan(keys, KEY_P), c.code) << c.what;
    }
}

TEST_F(MenuTest, DrawingPutsTheCursorLeftOfItsItemAndThePreviewPaletteInFront)
{
    BITMAP* picture = create_bitmap_ex(8, 20, 30);
    clear_to_color(picture, 77);
    MenuPreview preview{};
    preview.picture = picture;
    for (int i = 0; i < PAL_SIZE; ++i)
        preview.palette[i] = RGB{static_cast<unsigned char>(i % 64), 5, 9, 0};
    MenuRange range{0, 0};
    MenuItem items[] = {
        {"Character", MC_NONE, MC_DEC_CHARACTER, MC_INC_CHARACTER, MI_PREVIEW, &preview},
        {"Start floor", MC_NONE, MC_DEC_FLOOR, MC_INC_FLOOR, MI_ICONS, &range},
        {"Back", MC_BACK, MC_NONE, MC_NONE, MI_END, nullptr},
    };
    // The cursor starts on Back, item 2, so its row can be worked out.
    menu_reset(items, &menu, 2);
    clear_bitmap(target);
    menu_draw(target, items, &menu, 100, 200);
    // Rows are line_height - 12 apart, so Back sits at 200 + 2 * step.
    const int step = menu.line_height - 12;
    const int back_y = 200 + 2 * step;
    // Colour 9 at (88, back_y - 8) and at (99, back_y + 1) places the 12x10 cursor in columns 88
    // to 99 and rows back_y - 8 to back_y + 1, just left of the item's x of 100.
    EXPECT_EQ(getpixel(target, 100 - cursor->w, back_y - 8), 9);
    EXPECT_EQ(getpixel(target, 99, back_y + 1), 9);
    EXPECT_EQ(getpixel(target, 100, back_y - 9), 0);
    // The 30-row picture of colour 77 covers rows 200 + step - 20 to 200 + step + 9, so the row
    // right after it is empty.
    EXPECT_EQ(getpixel(target, 390, 200 + step + 10 - 30), 77); // bottom edge at y + step + 10
    EXPECT_EQ(getpixel(target, 390, 200 + step + 10), 0);
    // Drawing copies the preview item's palette into front_palette.
    EXPECT_EQ(std::memcmp(front_palette, preview.palette, sizeof(PALETTE)), 0);
    destroy_bitmap(picture);
}

} // namespace
