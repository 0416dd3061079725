// The text field's keys, its length limit and its drawing, headless on memory bitmaps.
#include "frontend/text_entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Allegro starts once per suite with no system driver; the tests use memory bitmaps and the
// built-in font only.
class TextEntryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
    }
};

// Packs a key as Allegro's readkey does, scancode in the high byte and ASCII in the low one.
int keycode(int scancode, int ascii) { return (scancode << 8) | ascii; }

TEST_F(TextEntryTest, KeysEditTheTextOrLeaveTheField)
{
    struct Case {
        const char* before;
        int capacity;
        int key;
        int result;
        const char* after;
    };
    // Printable characters are appended only while the text is shorter than capacity; Backspace
    // drops the last character and does nothing on empty text; ASCII 0, 0xE4 and 127 are ignored;
    // both Enter keys confirm, Esc cancels, and Tab, Up and Down ask for the other field, all
    // leaving the text unchanged.
    const Case cases[] = {
        {"Ann", 10, keycode(KEY_SPACE, ' '), TEXT_ENTRY_GOING, "Ann "},
        {"Ann", 10, keycode(KEY_L, 'L'), TEXT_ENTRY_GOING, "AnnL"},
        {"", 10, keycode(KEY_TILDE, '~'), TEXT_ENTRY_GOING, "~"},
        {"Ann", 3, keycode(KEY_E, 'e'), TEXT_ENTRY_GOING, "Ann"},         // full
        {"Ann Lee", 3, keycode(KEY_E, 'e'), TEXT_ENTRY_GOING, "Ann Lee"}, // longer than the field: kept
        {"Ann", 10, keycode(KEY_BACKSPACE, 8), TEXT_ENTRY_GOING, "An"},
        {"", 10, keycode(KEY_BACKSPACE, 8), TEXT_ENTRY_GOING, ""},
        {"Ann", 10, keycode(KEY_F1, 0), TEXT_ENTRY_GOING, "Ann"},
        {"Ann", 10, keycode(KEY_A, 0xE4), TEXT_ENTRY_GOING, "Ann"}, // not ASCII
        {"Ann", 10, keycode(KEY_DEL, 127), TEXT_ENTRY_GOING, "Ann"},
        {"Ann", 10, keycode(KEY_ENTER, '\r'), TEXT_ENTRY_CONFIRMED, "Ann"},
        {"Ann", 10, keycode(KEY_ENTER_PAD, '\r'), TEXT_ENTRY_CONFIRMED, "Ann"},
        {"Ann", 10, keycode(KEY_ESC, 27), TEXT_ENTRY_CANCELLED, "Ann"},
        {"Ann", 10, keycode(KEY_TAB, '\t'), TEXT_ENTRY_OTHER_FIELD, "Ann"},
        {"Ann", 10, keycode(KEY_UP, 0), TEXT_ENTRY_OTHER_FIELD, "Ann"},
        {"Ann", 10, keycode(KEY_DOWN, 0), TEXT_ENTRY_OTHER_FIELD, "Ann"},
    };
    for (const Case& c : cases) {
        // 16 bytes hold the longest starting text, "Ann Lee", plus one added character.
        char text[16];
        std::strcpy(text, c.before);
        EXPECT_EQ(text_entry_key(text, c.capacity, c.key), c.result) << c.before << " key " << c.key;
        EXPECT_STREQ(text, c.after) << c.before << " key " << c.key;
    }
}

TEST_F(TextEntryTest, CapacityFollowsTheFontAndTheBuffer)
{
    // The built-in font is 8 pixels a character: 340 / 8 - 2 = 40.
    EXPECT_EQ(text_entry_capacity(font, 340, 512), 40);
    // Capacity is the smaller of width / 8 - 2 and the buffer size less one for the terminator; 8
    // pixels give 1 - 2, held at 0.
    EXPECT_EQ(text_entry_capacity(font, 340, 32), 31);
    EXPECT_EQ(text_entry_capacity(font, 8, 512), 0);
    // A 40-character name cannot be typed into a 30-character field.
    const int capacity = text_entry_capacity(font, 256, 512);
    ASSERT_EQ(capacity, 30);
    char text[512] = "";
    // The last ten presses find the text full and are dropped.
    for (int i = 0; i < 40; i++)
        text_entry_key(text, capacity, keycode(KEY_A, 'a'));
    EXPECT_EQ(std::strlen(text), 30u);
}

TEST_F(TextEntryTest, DrawFillsTheFieldAndKeepsTheTextInsideIt)
{
    BITMAP* target = create_bitmap_ex(8, 200, 40);
    clear_to_color(target, 9);
    const int width = 40, x = 10, y = 10, h = text_height(font);
    BITMAP* scratch = create_bitmap_ex(8, width, h + 2);
    // The checks take the field as wide as the scratch bitmap; the 23-character text, 184 pixels
    // wide, has to be cut at its edge.
    text_entry_draw(target, scratch, "a long name that spills", font, x, y, 10);
    // The field's colour reaches one pixel beyond the text area, from (x - 1, y - 1) to (x +
    // width, y + h + 2), and the pixel past that keeps the background 9.
    EXPECT_EQ(getpixel(target, x - 1, y - 1), TEXT_ENTRY_FIELD_COLOUR);
    EXPECT_EQ(getpixel(target, x + width, y + h + 2), TEXT_ENTRY_FIELD_COLOUR);
    EXPECT_EQ(getpixel(target, x + width + 1, y), 9);
    bool text_shown = false;
    for (int py = y; py < y + h; py++)
        for (int px = x; px < x + width; px++)
            text_shown |= getpixel(target, px, py) == 10;
    EXPECT_TRUE(text_shown);
    for (int py = 0; py < 40; py++) // nothing of the text past the field's right edge
        for (int px = x + width; px < 200; px++)
            ASSERT_NE(getpixel(target, px, py), 10) << px << "," << py;
    destroy_bitmap(scratch);
    destroy_bitmap(target);
}

TEST_F(TextEntryTest, CursorFollowsTheText)
{
    BITMAP* target = create_bitmap_ex(8, 200, 20);
    BITMAP* scratch = create_bitmap_ex(8, 150, text_height(font) + 2);
    // Redraws on a cleared target at (1, 1) and returns the rightmost column drawn in colour 10,
    // or -1 for none.
    auto rightmost_ink = [&](const char* text) {
        clear_to_color(target, 0);
        text_entry_draw(target, scratch, text, font, 1, 1, 10);
        int right = -1;
        for (int py = 0; py < 20; py++)
            for (int px = 0; px < 200; px++)
                if (getpixel(target, px, py) == 10 && px > right)
                    right = px;
        return right;
    };
    const int empty = rightmost_ink("");
    EXPECT_GE(empty, 1); // the cursor alone
    // Two characters move the rightmost ink by exactly their width, so the cursor is drawn right
    // after the text.
    EXPECT_EQ(rightmost_ink("ab"), empty + 2 * text_length(font, "a"));
    destroy_bitmap(scratch);
    destroy_bitmap(target);
}

} // namespace
