#pragma once
// Small screen services: the modal message panel, darkening, presenting frames, palette cycling, the after-game
// backdrop.
#include <allegro.h>
#include <cstdint>
#include <string>

#include "persist/controls.h"

// What the fun-mode presentation modes follow. The play loop copies its frame counter and the
// player's floor and position here before presenting; outside a game it keeps its last values.
struct PresentationView {
    int32_t frame_counter; // play-loop ticks, never reset between games
    int32_t floor;         // Player.floor
    double x;              // Player.x, screen pixels
    double y;              // Player.y, screen pixels
};

extern PresentationView presentation_view; // set by the play loop
extern int presentation_mode;              // 0..6, changed only in fun mode; kept for the run

struct PanelRect {
    int x, y, w, h;
};

// Darkens the whole bitmap through light_table.
void darken_bitmap(BITMAP* bmp);
// Where the panel sprite goes for two lines in `f` (null lines count as " "): centred on x 320.
PanelRect message_panel_rect(FONT* f, const char* line1, const char* line2);
// The answer after one tick of input (-1 yes, 0 no); sets *done when ESC, JUMP or the menus' ENTER closes the panel.
int message_panel_step(int answer, const Controls* player, const Controls* menu, int esc, int* done);
// Shows one or two lines over the darkened screen until confirmed; with `ask`, -1 for yes and 0 for no.
// A close request ends it with 0.
int message_panel(const char* line1, const char* line2, int ask);
// Shows `line` over the darkened screen, a tick at a time, until `done` answers true (1), or ESC or a
// close request ends the wait first (0).
int waiting_panel(const char* line, bool (*done)());
// `text` as font `f` can draw it: every character the font lacks becomes '?'.
std::string font_printable(FONT* f, const std::string& text);
// Puts a 640x480 buffer on the screen, in the current presentation mode.
void present_frame(BITMAP* buffer);
// Draws `buffer` onto `target` as presentation `mode` does with the given view.
void presentation_draw(BITMAP* buffer, BITMAP* target, int mode, const PresentationView& view);
// Rows of shift for row y in the wave mode: F * sin((5T + y) * 2pi / 256) / 2, rounded.
int presentation_wave_offset(int32_t frame_counter, int32_t floor, int y);
// Left or top edge of a zoom window: pos - lead clamped to 0..limit.
int presentation_zoom_origin(double pos, int lead, int limit);
// Rotates entries first..last up by one, the last wrapping to first.
void rotate_palette_range(RGB* pal, int first, int last);
// Rotates that range of `pal` by one entry as the screen's is cycled: only with Eye Candy "Lots"; 1 when it did.
int cycle_palette_colours(RGB* pal, int first, int last);
// Rotates that range of the hardware palette by one entry; only with Eye Candy "Lots".
void cycle_palette(int first, int last);
// Redraw callback of the after-game menu: screens back_buffer and stretches the panel sprite over it.
void after_game_backdrop();
