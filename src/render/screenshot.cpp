#include "render/screenshot.h"

#include <cstdio>

#include "platform/window.h"

int screenshot_counter;

namespace {
// Takes numbers from the counter until a free name turns up; false once the limit is reached.
bool next_free_name(char* name, int size)
{
    for (;;) {
        std::snprintf(name, size, "tower%03d.pcx", screenshot_counter);
        screenshot_counter++;
        if (screenshot_counter >= SCREENSHOT_LIMIT)
            return false;
        if (!exists(name))
            return true;
    }
}

void wait_for_f1_release()
{
    if (!keyboard_driver)
        return;
    // Sleeps a tick at a time: the keys, typed or from a test's input script, change between ticks.
    while (key[KEY_F1] && idle_one_tick()) {
        if (keyboard_needs_poll())
            poll_keyboard();
    }
}
} // namespace

int save_screenshot(BITMAP* bitmap)
{
    char name[32];
    int result = -1;
    if (next_free_name(name, sizeof name)) {
        PALETTE palette;
        get_palette(palette);
        BITMAP* whole = create_sub_bitmap(bitmap, 0, 0, bitmap->w, bitmap->h);
        if (whole) {
            result = save_bitmap(name, whole, palette) == 0 ? 0 : -1;
            destroy_bitmap(whole);
        }
    }
    wait_for_f1_release();
    return result;
}
