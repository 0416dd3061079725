#pragma once
// The credits on the way out, the instructions page and the welcome ticker under the main menu.
#include <allegro.h>
#include <cstdint>

// A line of text running through an area of a bitmap.
struct Scroller {
    const char* text; // not copied: must outlive the scroller
    FONT* text_font;
    int32_t width; // area in pixels
    int32_t height;
    int32_t pos;         // x of the text's left end from the area's left edge
    int32_t text_length; // pixels of text in text_font
};

extern Scroller welcome_ticker; // set up by the main loop, runs under the main menu for the run
extern const char WELCOME_TEXT[];

constexpr int CREDITS_TICKS = 150; // 3 seconds at 50 ticks a second

// The credits: at most CREDITS_TICKS ticks, ended early by ESC or a close request; fades the menu music out.
void show_credits();
// The instructions page until JUMP, ESC or ENTER (a key still held from the menu is let go first).
void show_instructions();
// Sets the fields, measures the text and puts it just outside the right edge. Only the one-line
// form (-1) exists.
void scroller_init(Scroller* s, FONT* f, const char* text, int width, int height, int form);
// Moves the text by `step` pixels (negative: to the left).
void scroller_advance(Scroller* s, int step);
// Draws the visible part at (x, y); 0 when the text lies wholly outside the area, else -1.
int scroller_draw(Scroller* s, BITMAP* bmp, int x, int y);
// Puts the text just outside the right edge again.
void scroller_reset(Scroller* s);
// The credits' music level after `ticks` ticks of fading from volume v: v - ticks * v / 150.
double credits_music_level(int v, int ticks);
