// Small screen services: the modal message panel, darkening, presenting frames, palette cycling, the after-game
// backdrop.
#include "frontend/panels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "persist/controls.h"
#include "persist/options.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/present.h"
#include "platform/window.h"

// Where and how far the player is, as the zoom, wave and roll effects read it.
PresentationView presentation_view;
// 0 and any unhandled mode draw the frame unchanged; 1 to 6 pick an effect in presentation_draw.
int presentation_mode = 0;

namespace {

constexpr int FRAME_W = 640;
constexpr int FRAME_H = 480;
constexpr int DARKEN_LEVEL = 80; // light level of the darkening: well under half brightness
constexpr int PANEL_MIN_WIDTH = 200;
// The panel's top edge and height; the title and text lines at y 130, 170 and 190 are placed
// against it.
constexpr int PANEL_Y = 140;
constexpr int PANEL_H = 100;
constexpr int COLOUR_TEXT = 15;
constexpr int COLOUR_UNCHOSEN = 5;
// The index of "Lots" in the Eye Candy names; only that level cycles palettes.
constexpr int EYE_CANDY_LOTS = 0;
constexpr double TURN = 6.283185307179586; // radians in a full turn

// Keys that choose a presentation mode in fun mode, by mode.
constexpr int PRESENTATION_KEYS[] = {KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8};

void poll_both()
{
    controls_poll(&player_controls, 0);
    controls_poll(&menu_controls, 0);
}

void next_tick()
{
    tick_clock.tick_requests = 0;
    wait_for_tick();
}

// Waits, a tick at a time, until nothing the panel reacts to is held (or the window is to close),
// then drops typed keys.
void wait_until_released(int also_enter)
{
    for (;;) {
        poll_both();
        // ENTER counts only when asked, so the wait after a panel also outlasts the ENTER that
        // confirmed it.
        bool held =
            input_any(&player_controls) || input_any(&menu_controls) || key[KEY_ESC] || (also_enter && key[KEY_ENTER]);
        // A close request ends the wait even while keys are held, so closing never hangs here.
        if (!held || window_close_requested())
            break;
        next_tick();
    }
    // Drops keystrokes buffered while the panel was up so that later text input does not see them.
    clear_keybuf();
}

void draw_choice(int answer)
{
    // Waits for the vertical retrace before redrawing the two boxes straight on the screen.
    vsync();
    // A nonzero answer (YES) lights the box behind the YES icon in the text colour and dims the NO
    // box; 0 does the opposite.
    rectfill(screen, 241, 221, 273, 252, answer ? COLOUR_TEXT : COLOUR_UNCHOSEN);
    draw_sprite(screen, gd_bitmap(gd::ICON_YES), 240, 220);
    rectfill(screen, 366, 221, 398, 252, answer ? COLOUR_UNCHOSEN : COLOUR_TEXT);
    draw_sprite(screen, gd_bitmap(gd::ICON_NO), 365, 220);
}

// One tick of the panel: returns 1 when the panel is confirmed or dismissed.
int panel_step(int* answer, int ask)
{
    // Both control sets are polled every tick, so the panel sees player keys and menu keys alike.
    poll_both();
    int done = 0;
    *answer = message_panel_step(*answer, &player_controls, &menu_controls, key[KEY_ESC], &done);
    // Once the panel is done the boxes are not redrawn, since the saved picture is about to be
    // restored.
    if (!done && ask)
        draw_choice(*answer);
    return done;
}

void draw_panel(const char* line1, const char* line2)
{
    FONT* small = gd_font(gd::FONT_SMALL);
    PanelRect r = message_panel_rect(small, line1, line2);
    acquire_screen();
    darken_bitmap(screen);
    stretch_sprite(screen, gd_bitmap(gd::PANEL_BACKGROUND), r.x, r.y, r.w, r.h);
    textout_centre_ex(screen, gd_font(gd::FONT_TITLE), "KRESTAL", 320, 130, -1, -1);
    if (line1)
        textout_centre_ex(screen, small, line1, 320, 170, COLOUR_TEXT, -1);
    if (line2)
        textout_centre_ex(screen, small, line2, 320, 190, COLOUR_TEXT, -1);
    release_screen();
}

void read_presentation_keys()
{
    if (!fun_mode)
        return;
    // Each held key overwrites the mode, so with several held the latest in the list (F8) wins;
    // outside fun mode the mode stays as it was.
    for (int mode = 0; mode < static_cast<int>(std::size(PRESENTATION_KEYS)); ++mode) {
        if (key[PRESENTATION_KEYS[mode]])
            presentation_mode = mode;
    }
}

void draw_wave(BITMAP* buffer, BITMAP* target, const PresentationView& view)
{
    for (int y = 0; y < FRAME_H; ++y) {
        int shift = presentation_wave_offset(view.frame_counter, view.floor, y);
        blit(buffer, target, 0, y, shift, y, FRAME_W, 1);
    }
}

void draw_roll(BITMAP* buffer, BITMAP* target, const PresentationView& view)
{
    // Black rows at the buffer's top and bottom mark the seam where the two copies meet.
    hline(buffer, 0, 0, FRAME_W - 1, 0);
    hline(buffer, 0, FRAME_H - 1, FRAME_W - 1, 0);
    // Brings any floor into 0..479: floor -10 gives 470, and the second blit fills the 470 rows
    // above it.
    int top = ((view.floor % FRAME_H) + FRAME_H) % FRAME_H;
    blit(buffer, target, 0, 0, 0, top, FRAME_W, FRAME_H);
    blit(buffer, target, 0, 0, 0, top - FRAME_H, FRAME_W, FRAME_H);
}

// Zoom by `factor` (2 or 4) around the player, the window kept inside the frame.
void draw_zoom(BITMAP* buffer, BITMAP* target, const PresentationView& view, int factor)
{
    // Factor 2 shows a 320x240 window stretched to the full frame, and factor 4 a 160x120 one.
    int w = FRAME_W / factor, h = FRAME_H / factor;
    int lead = 320 / factor; // the window starts this far left of and above the player
    int x = presentation_zoom_origin(view.x, lead, FRAME_W - w);
    int y = presentation_zoom_origin(view.y, lead, FRAME_H - h);
    stretch_blit(buffer, target, x, y, w, h, 0, 0, FRAME_W, FRAME_H);
}

} // namespace

void darken_bitmap(BITMAP* bmp)
{
    color_map = &light_table;
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(bmp, 0, 0, bmp->w - 1, bmp->h - 1, DARKEN_LEVEL);
    solid_mode();
}

PanelRect message_panel_rect(FONT* f, const char* line1, const char* line2)
{
    // A missing line is measured as a single space, and the wider line sets the width.
    int width = std::max(text_length(f, line1 ? line1 : " "), text_length(f, line2 ? line2 : " "));
    width = std::max(width, PANEL_MIN_WIDTH);
    // The panel is 32 wider than the text and starts at 304 - width / 2, so its centre is always x
    // 320. Text 300 wide gives x 154 and width 332.
    return PanelRect{304 - width / 2, PANEL_Y, width + 32, PANEL_H};
}

int message_panel_step(int answer, const Controls* player, const Controls* menu, int esc, int* done)
{
    // LEFT answers -1 (YES) and RIGHT answers 0 (NO); the answer stays as it was when neither is
    // held.
    if (input_left(player) || input_left(menu))
        answer = -1;
    if (input_right(player) || input_right(menu))
        answer = 0; // RIGHT wins when both are held
    // ESC always dismisses with 0, whatever was chosen.
    if (esc) {
        *done = 1;
        return 0;
    }
    *done = input_jump(player) || input_jump(menu) || input_enter(menu);
    return answer;
}

int message_panel(const char* line1, const char* line2, int ask)
{
    // The screen is saved into back_buffer and put back when the panel closes, so the caller's
    // picture is restored.
    blit(screen, back_buffer, 0, 0, 0, 0, FRAME_W, FRAME_H);
    draw_panel(line1, line2);
    // Waits until the key that opened the panel is released, so that it cannot confirm the panel
    // at once.
    wait_until_released(0);
    int answer = 0;
    for (;;) {
        tick_clock.tick_requests = 0;
        if (panel_step(&answer, ask))
            break;
        if (window_close_requested()) { // leaving the game answers "no"
            answer = 0;
            break;
        }
        wait_for_tick();
    }
    wait_until_released(1);
    blit(back_buffer, screen, 0, 0, 0, 0, FRAME_W, FRAME_H);
    // Nonzero (-1) is YES and 0 is NO; without `ask` the caller gets 0 as well.
    return answer;
}

int waiting_panel(const char* line, bool (*done)())
{
    blit(screen, back_buffer, 0, 0, 0, 0, FRAME_W, FRAME_H);
    draw_panel(line, "ESC: stop waiting");
    int finished = 0;
    for (;;) {
        tick_clock.tick_requests = 0;
        // Polled once a tick before the exit keys, so a job that finishes on the same tick as ESC
        // still counts as finished.
        finished = done() ? 1 : 0;
        if (finished || key[KEY_ESC] || window_close_requested())
            break;
        wait_for_tick();
    }
    wait_until_released(1);
    blit(back_buffer, screen, 0, 0, 0, 0, FRAME_W, FRAME_H);
    // 1 only when the polled function reported done; ESC or a close request gives 0.
    return finished;
}

std::string font_printable(FONT* f, const std::string& text)
{
    std::string shown = text;
    // Each byte is compared as unsigned char, so bytes from 128 to 255 are checked against the
    // font ranges as well. Any byte outside every range shows as '?'.
    for (char& c : shown) {
        bool drawn = false;
        for (int r = 0; r < get_font_ranges(f) && !drawn; r++)
            drawn = get_font_range_begin(f, r) <= (unsigned char)c && (unsigned char)c <= get_font_range_end(f, r);
        if (!drawn)
            c = '?';
    }
    return shown;
}

int presentation_wave_offset(int32_t frame_counter, int32_t floor, int y)
{
    // The phase is in 256ths of a turn and moves by 5 each frame and by 1 each row, so one wave
    // spans 256 rows.
    double phase = (5.0 * frame_counter + y) * TURN / 256.0;
    // The amplitude is half the floor: at floor 20, a row at a quarter turn shifts by 10 pixels.
    return static_cast<int>(std::lround(floor * std::sin(phase) / 2.0));
}

int presentation_zoom_origin(double pos, int lead, int limit)
{
    // With lead 160 and limit 320, a player at x 100 gives -60, clamped to 0; a player at x 600
    // gives 440, clamped to 320.
    return std::clamp(static_cast<int>(pos) - lead, 0, limit);
}

void presentation_draw(BITMAP* buffer, BITMAP* target, int mode, const PresentationView& view)
{
    switch (mode) {
    case 1: draw_sprite_h_flip(target, buffer, 0, 0); break;
    case 2: draw_sprite_v_flip(target, buffer, 0, 0); break;
    case 3: draw_wave(buffer, target, view); break;
    case 4: draw_roll(buffer, target, view); break;
    case 5: draw_zoom(buffer, target, view, 2); break;
    case 6: draw_zoom(buffer, target, view, 4); break;
    default: blit(buffer, target, 0, 0, 0, 0, FRAME_W, FRAME_H); break;
    }
}

void present_frame(BITMAP* buffer)
{
    // Keys are read before each draw, so F2 to F8 take effect on the very frame they are seen.
    read_presentation_keys();
    acquire_screen();
    presentation_draw(buffer, screen, presentation_mode, presentation_view);
    release_screen();
    present_now();
}

void rotate_palette_range(RGB* pal, int first, int last)
{
    // An empty, reversed or out-of-palette range is left alone.
    if (first < 0 || last > 255 || first >= last)
        return;
    // Each colour moves up one entry and the last wraps round to the first: entries 10..12 holding
    // A B C become C A B.
    RGB wrapped = pal[last];
    for (int i = last; i > first; --i)
        pal[i] = pal[i - 1];
    pal[first] = wrapped;
}

int cycle_palette_colours(RGB* pal, int first, int last)
{
    if (options.eye_candy != EYE_CANDY_LOTS)
        return 0;
    rotate_palette_range(pal, first, last);
    return 1;
}

void cycle_palette(int first, int last)
{
    PALETTE pal;
    // Only the cycled range is read and written back; FALSE sets it without waiting for a retrace.
    get_palette_range(pal, first, last);
    if (cycle_palette_colours(pal, first, last))
        set_palette_range(pal, first, last, FALSE);
}

void after_game_backdrop()
{
    // A black grid on every second column and row darkens the saved picture behind the after-game
    // panel.
    for (int x = 0; x < FRAME_W; x += 2)
        vline(back_buffer, x, 0, FRAME_H - 1, 0);
    for (int y = 0; y < FRAME_H; y += 2)
        hline(back_buffer, 0, y, FRAME_W - 1, 0);
    stretch_sprite(back_buffer, gd_bitmap(gd::PANEL_BACKGROUND), 120, 140, 380, 170);
}
