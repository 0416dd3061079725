#pragma once
// Putting the game's 640x480 picture on the screen: in a window scaled by a whole number, or over the
// whole desktop at its own resolution (never a change of the monitor's mode), the picture at the
// largest whole scale that fits, centred, black around it. Nearest-neighbour pixels throughout.
constexpr int PRESENT_W = 640; // the game's picture, whatever the window
constexpr int PRESENT_H = 480;
constexpr int PRESENT_MAX_SCALE = 8; // no window or picture grows beyond this many times

// A window (or the full desktop) and where the picture sits in it.
struct PresentLayout {
    int window_w, window_h; // the window's size; the desktop's in fullscreen
    int scale;              // whole-number scale of the picture, at least 1
    int x, y;               // the picture's top-left corner in the window
};

// The largest window scale whose window fits 90% of the desktop in both directions; at least 1.
int present_largest_window_scale(int desktop_w, int desktop_h);
// The layout for a desktop of that size: `chosen_scale` 0 means the largest that fits; a chosen scale
// too large for the desktop falls back to the largest that fits. In fullscreen the window is the
// desktop and the scale the largest whole one the picture fits in (the choice does not matter there).
PresentLayout present_layout(int desktop_w, int desktop_h, int chosen_scale, bool fullscreen);

struct BITMAP;

// What the game draws on as its screen: a 640x480 8-bit picture. Once a display is taken, Allegro's
// `screen` is this picture, and every screen the game draws reaches the display through the present.
BITMAP* present_picture();
// The display Allegro set up by the last set_gfx_mode: from now on `screen` is the picture, and the
// display shows it at `layout`. The display starts black around the picture.
void present_take_display(const PresentLayout& layout);
// Gives `screen` back to Allegro: before every set_gfx_mode and at the end of the program.
void present_give_back_display();
// Puts the picture on the display now, scaled.
void present_now();
// Once a tick: puts the picture on the display when it changed since it was last put there, and
// answers F11 and Alt+ENTER by calling `present_toggle_fullscreen`.
void present_tick();
// The picture's pixel under a point of the display (a mouse position), clamped to the picture.
int present_picture_x(int display_x);
int present_picture_y(int display_y);
// Switches between the window and full screen; set by start-up (null: the keys do nothing).
extern void (*present_toggle_fullscreen)();
struct RGB;

// Draws `picture` (640x480, 8-bit) onto `target` at `layout`'s place and scale, nearest-neighbour: an
// 8-bit target keeps the indices (its palette colours them), any other takes `palette`'s colours.
void present_scaled(BITMAP* picture, const RGB* palette, BITMAP* target, const PresentLayout& layout);
// Fades the colours from black to `to`, and from the current ones to black, in 64 / `speed` steps
// (speed 1..64), each put on the display: the game's fades, on displays of any depth.
void present_fade_in(const RGB* to, int speed);
void present_fade_out(int speed);
