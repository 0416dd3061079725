// The one-line text field of the replay dialogs.
#include "frontend/text_entry.h"

#include <cstring>

#include "frontend/panels.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

constexpr int FIRST_PRINTABLE = 32;
constexpr int LAST_PRINTABLE = 126;

// The keys that leave the field, by scancode.
struct LeavingKey {
    int scancode;
    int result;
};
// These are checked before the character byte, so they leave the field even when readkey also
// reports a character for them.
const LeavingKey LEAVING_KEYS[] = {
    {KEY_ESC, TEXT_ENTRY_CANCELLED},    {KEY_TAB, TEXT_ENTRY_OTHER_FIELD}, {KEY_UP, TEXT_ENTRY_OTHER_FIELD},
    {KEY_DOWN, TEXT_ENTRY_OTHER_FIELD}, {KEY_ENTER, TEXT_ENTRY_CONFIRMED}, {KEY_ENTER_PAD, TEXT_ENTRY_CONFIRMED},
};

// The key that opened the field (ENTER or SPACE on a menu item) must not type into it or close it.
void wait_for_release()
{
    // When idle_one_tick answers false the wait ends early; clear_keybuf then drops the buffered
    // press so it is not typed as a space.
    while ((key[KEY_ENTER] || key[KEY_ENTER_PAD] || key[KEY_SPACE]) && idle_one_tick()) {
    }
    clear_keybuf();
}

} // namespace

int text_entry_capacity(FONT* f, int width, int size)
{
    const int w = text_length(f, "w");
    // Example: width 200 with a 10-pixel "w" gives 18, cut to 15 when size is 16; a zero-width "w"
    // gives -2, returned as 0.
    int capacity = (w > 0 ? width / w : 0) - 2;
    if (capacity > size - 1)
        capacity = size - 1;
    return capacity > 0 ? capacity : 0;
}

int text_entry_key(char* text, int capacity, int keycode)
{
    // readkey packs the scancode in the high byte and the character in the low byte.
    const int scancode = keycode >> 8;
    for (const LeavingKey& k : LEAVING_KEYS)
        if (k.scancode == scancode)
            return k.result;
    const std::size_t length = std::strlen(text);
    const int c = keycode & 0xff;
    if (scancode == KEY_BACKSPACE) {
        // BACKSPACE on empty text changes nothing.
        if (length > 0)
            text[length - 1] = 0;
    } else if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE && length < std::size_t(capacity)) {
        text[length] = char(c);
        text[length + 1] = 0;
    }
    return TEXT_ENTRY_GOING;
}

void text_entry_draw(BITMAP* target, BITMAP* scratch, const char* text, FONT* f, int x, int y, int colour)
{
    // The field's rectangle is repainted on target each frame, so the old cursor position does not
    // linger.
    rectfill(target, x - 1, y - 1, x + scratch->w, y + text_height(f) + 2, TEXT_ENTRY_FIELD_COLOUR);
    clear_to_color(scratch, TEXT_ENTRY_FIELD_COLOUR);
    textout_ex(scratch, f, text, 0, 0, colour, -1);
    // The cursor goes right after the text, so text wider than the scratch bitmap pushes it out of
    // view.
    textout_ex(scratch, f, TEXT_ENTRY_CURSOR, text_length(f, text), 0, colour, -1);
    blit(scratch, target, 0, 0, x, y, scratch->w, scratch->h);
}

int text_entry(BITMAP* target, char* text, int size, int width, FONT* f, int x, int y, int colour)
{
    if (size < 1 || width < 1)
        return TEXT_ENTRY_CANCELLED;
    BITMAP* scratch = create_bitmap_ex(bitmap_color_depth(target), width, text_height(f) + 2);
    if (scratch == nullptr)
        return TEXT_ENTRY_CANCELLED;
    // This forces a terminator, so strlen in text_entry_key stays inside the buffer.
    text[size - 1] = 0;
    const int capacity = text_entry_capacity(f, width, size);
    wait_for_release();
    int result = TEXT_ENTRY_GOING;
    while (result == TEXT_ENTRY_GOING) {
        tick_clock.tick_requests = 0;
        vsync();
        text_entry_draw(target, scratch, text, f, x, y, colour);
        present_frame(target);
        if (keypressed())
            result = text_entry_key(text, capacity, readkey());
        // When idle_one_tick answers false, the field ends as cancelled instead of waiting for a
        // key.
        if (result == TEXT_ENTRY_GOING && !idle_one_tick())
            result = TEXT_ENTRY_CANCELLED;
    }
    // Every result reaches this line, so the scratch bitmap never outlives the call.
    destroy_bitmap(scratch);
    return result;
}
