// The credits on the way out, the instructions page and the welcome ticker under the main menu.
#include "frontend/credits.h"

#include <algorithm>

#include "frontend/main_screen.h"
#include "frontend/panels.h"
#include "persist/controls.h"
#include "persist/options.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/present.h"
#include "platform/window.h"

// Shared with the main menu, which advances it and draws it in its bottom band.
Scroller welcome_ticker;

const char WELCOME_TEXT[] =
    "Welcome to Krestal!   Another game from Dunvark.    Help Gorvin the Trekkel to climb as high as he can!"
    "       Use arrows to move and spacebar to jump.      Good luck!";

namespace {

// Palette entries rotated one step a tick to animate the instructions picture.
constexpr int CYCLE_FIRST = 224; // the cycling colours of the instructions picture
constexpr int CYCLE_LAST = 239;

void draw_credits()
{
    // Drawn straight to the screen, then made visible by the fade-in.
    clear_to_color(screen, 0);
    blit(gd_bitmap(gd::BACKGROUND), screen, 0, 0, 0, 0, 640, 480);
    draw_sprite(screen, gd_bitmap(gd::MENU_TOP_PICTURE), 250, 20);
    textout_centre_ex(screen, gd_font(gd::FONT_MENU), "Thanks for playing!", 320, 300, -1, -1);
    textout_centre_ex(screen, gd_font(gd::FONT_TITLE), "CODING & GFX: Pellmar", 320, 380, -1, -1);
    textout_centre_ex(screen, gd_font(gd::FONT_TITLE), "MUSIC & SFX: Vostrand", 320, 410, -1, -1);
}

// Sleeps a tick at a time while the player's controls report anything, so the key that chose the
// page does not close it at once; a close request ends the wait.
void wait_until_released()
{
    for (;;) {
        controls_poll(&player_controls, 0);
        if (!input_any(&player_controls) || window_close_requested())
            return;
        tick_clock.tick_requests = 0;
        wait_for_tick();
    }
}

bool instructions_done()
{
    controls_poll(&player_controls, 0);
    // Polls before reading, so JUMP reflects this tick's controls.
    return input_jump(&player_controls) || key[KEY_ESC] || key[KEY_ENTER] || window_close_requested();
}

} // namespace

// The per-tick step is taken in floating point so small volumes still fade: v 100 at tick 75 gives
// 100 - 75 × 0.667 = 50, where integer division would make the step 0.
double credits_music_level(int v, int ticks) { return v - ticks * (v / static_cast<double>(CREDITS_TICKS)); }

void show_credits()
{
    // Read once, so the fade is measured from the volume the credits started at.
    const int v = options.music_volume;
    draw_credits();
    present_fade_in(front_palette, 16);
    tick_clock.tick_requests = 0;
    for (int ticks = 0;; ++ticks) {
        // Timer ticks since the start decide the end, while the loop count sets the volume.
        const int elapsed = tick_clock.tick_requests;
        if (key[KEY_ESC] || elapsed >= CREDITS_TICKS || window_close_requested())
            break;
        main_screen_music_volume(std::max(0, static_cast<int>(credits_music_level(v, ticks))));
        wait_for_tick(elapsed);
    }
    present_fade_out(16);
}

void show_instructions()
{
    blit(gd_bitmap(gd::BACKGROUND), screen, 0, 0, 0, 0, 640, 480);
    masked_blit(gd_bitmap(gd::INSTRUCTIONS), screen, 0, 0, 0, 0, 640, 480);
    // Waits before fading in, so the key that opened the page cannot close it.
    wait_until_released();
    present_fade_in(front_palette, 8);
    for (;;) {
        tick_clock.tick_requests = 0;
        cycle_palette(CYCLE_FIRST, CYCLE_LAST);
        if (instructions_done())
            break;
        wait_for_tick();
    }
    present_fade_out(8);
}

void scroller_init(Scroller* s, FONT* f, const char* text, int width, int height, int)
{
    s->text = text;
    s->text_font = f;
    s->width = width;
    s->height = height;
    s->text_length = text_length(f, text);
    // Left end at the area's right edge, so the text starts just out of sight and enters from the
    // right.
    s->pos = width;
}

void scroller_advance(Scroller* s, int step) { s->pos += step; }

int scroller_draw(Scroller* s, BITMAP* bmp, int x, int y)
{
    // Visible while pos lies within -text_length..width; with a 640-wide area the text runs from
    // 640 down past minus its length, then 0 tells the caller to reset it.
    if (s->pos < -s->text_length || s->pos > s->width)
        return 0;
    set_clip_rect(bmp, x, y, x + s->width, y + s->height);
    textout_ex(bmp, s->text_font, s->text, x + s->pos, y, -1, -1);
    // The full clip is restored so later drawing on the bitmap is not confined to the area.
    set_clip_rect(bmp, 0, 0, bmp->w - 1, bmp->h - 1);
    return -1;
}

void scroller_reset(Scroller* s) { s->pos = s->width; }
