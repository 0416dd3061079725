// Where the game's picture goes on the screen, and at what whole-number scale.
#include "platform/present.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Windows keep a tenth of the desktop free for its panels and the window's frame.
constexpr int FIT_PERCENT = 90;

// The largest scale, 1 to PRESENT_MAX_SCALE, at which the picture fits `w` x `h`; 1 when none does.
int largest_fitting(long w, long h)
{
    int scale = 1;
    for (int s = 2; s <= PRESENT_MAX_SCALE; s++)
        if (long(PRESENT_W) * s <= w && long(PRESENT_H) * s <= h)
            scale = s;
    return scale;
}

} // namespace

int present_largest_window_scale(int desktop_w, int desktop_h)
{
    return largest_fitting(long(desktop_w) * FIT_PERCENT / 100, long(desktop_h) * FIT_PERCENT / 100);
}

PresentLayout present_layout(int desktop_w, int desktop_h, int chosen_scale, bool fullscreen)
{
    if (fullscreen) {
        const int w = std::max(desktop_w, PRESENT_W), h = std::max(desktop_h, PRESENT_H);
        const int scale = largest_fitting(w, h);
        return {w, h, scale, (w - PRESENT_W * scale) / 2, (h - PRESENT_H * scale) / 2};
    }
    const int largest = present_largest_window_scale(desktop_w, desktop_h);
    const int scale = chosen_scale >= 1 && chosen_scale <= largest ? chosen_scale : largest;
    return {PRESENT_W * scale, PRESENT_H * scale, scale, 0, 0};
}

namespace {

BITMAP* picture = nullptr; // the game's screen
BITMAP* shown = nullptr;   // the picture as it was last put on the display
BITMAP* display = nullptr; // Allegro's own screen while the picture stands in for it
PresentLayout layout_now = {PRESENT_W, PRESENT_H, 1, 0, 0};
bool toggle_keys_held = false;

bool same_picture(BITMAP* a, BITMAP* b)
{
    for (int y = 0; y < PRESENT_H; y++)
        if (std::memcmp(a->line[y], b->line[y], PRESENT_W) != 0)
            return false;
    return true;
}

// F11, or ENTER with either Alt key; the ENTER of Alt+ENTER is nobody else's.
bool toggle_keys_down()
{
    const bool alt_enter = (key[KEY_ALT] || key[KEY_ALTGR]) && key[KEY_ENTER];
    if (alt_enter) {
        key[KEY_ENTER] = 0;
        clear_keybuf();
    }
    return key[KEY_F11] || alt_enter;
}

void give_back_at_exit() { present_give_back_display(); }

} // namespace

void (*present_toggle_fullscreen)();

BITMAP* present_picture()
{
    if (!picture) {
        picture = create_bitmap_ex(8, PRESENT_W, PRESENT_H);
        shown = create_bitmap_ex(8, PRESENT_W, PRESENT_H);
        if (picture)
            clear_bitmap(picture);
        if (shown)
            clear_bitmap(shown);
    }
    return picture;
}

void present_take_display(const PresentLayout& layout)
{
    layout_now = layout;
    if (!screen || screen == picture || !present_picture() || !shown)
        return;
    static bool exit_registered = false;
    if (!exit_registered) {
        // Allegro's own exit handler, registered before this one, runs after it: with its screen back.
        std::atexit(give_back_at_exit);
        exit_registered = true;
    }
    display = screen;
    clear_bitmap(display);
    screen = picture;
    present_now();
}

void present_give_back_display()
{
    if (display && screen == picture)
        screen = display;
    display = nullptr;
}

PresentLayout present_current_layout() { return layout_now; }

void present_scaled(BITMAP* source, BITMAP* target, const PresentLayout& layout)
{
    if (layout.scale == 1)
        blit(source, target, 0, 0, layout.x, layout.y, PRESENT_W, PRESENT_H);
    else
        stretch_blit(source, target, 0, 0, PRESENT_W, PRESENT_H, layout.x, layout.y, PRESENT_W * layout.scale,
                     PRESENT_H * layout.scale);
}

void present_now()
{
    if (!display)
        return;
    acquire_bitmap(display);
    present_scaled(picture, display, layout_now);
    release_bitmap(display);
    blit(picture, shown, 0, 0, 0, 0, PRESENT_W, PRESENT_H);
}

void present_tick()
{
    if (!display)
        return;
    const bool held = toggle_keys_down();
    if (held && !toggle_keys_held && present_toggle_fullscreen)
        present_toggle_fullscreen();
    toggle_keys_held = held;
    if (display && !same_picture(picture, shown))
        present_now();
}
