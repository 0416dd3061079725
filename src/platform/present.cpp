// Where the game's picture goes on the screen, and at what whole-number scale.
#include "platform/present.h"

#include <allegro.h>
#include <xalleg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The library's X11 driver puts a region of its window image on the screen; exported, though no header
// declares it.
extern "C" void _xwin_update_screen(int x, int y, int w, int h);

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

BITMAP* picture = nullptr;     // the game's screen
BITMAP* shown = nullptr;       // the picture as it was last put on the display
BITMAP* display = nullptr;     // Allegro's own screen while the picture stands in for it
bool whole_picture_due = true; // the display was just made: nothing of the picture is on it yet
BITMAP* frame = nullptr;       // the scaled picture in the display's colours, before it goes to the display
PALETTE shown_palette;         // the colours the picture was last put on the display in
PresentLayout layout_now = {PRESENT_W, PRESENT_H, 1, 0, 0};
bool toggle_keys_held = false;

// A part of the picture, in its own pixels: columns x0..x1 - 1 of rows y0..y1 - 1.
struct Area {
    int x0, x1, y0, y1;
};
constexpr Area WHOLE_PICTURE = {0, PRESENT_W, 0, PRESENT_H};

// A palette's 256 colours as 32-bit pixels, made once for every area a present puts up.
struct PixelColours {
    uint32_t of[PAL_SIZE];
};

PixelColours pixel_colours(const RGB* palette)
{
    PixelColours c;
    for (int i = 0; i < PAL_SIZE; i++)
        c.of[i] =
            uint32_t(makecol32(_rgb_scale_6[palette[i].r], _rgb_scale_6[palette[i].g], _rgb_scale_6[palette[i].b]));
    return c;
}

// The picture's pixels in `colours`, each `scale` x `scale` pixels of the 32-bit `out`, whose
// (ox, oy) takes the picture's top-left corner. One row is converted, the rest of its rows copied.
void convert_scaled(BITMAP* source, const PixelColours& colours, BITMAP* out, int ox, int oy, int scale, const Area& a)
{
    const uint32_t* colour = colours.of;
    const std::size_t row_bytes = std::size_t(a.x1 - a.x0) * scale * sizeof(uint32_t);
    for (int y = a.y0; y < a.y1; y++) {
        const unsigned char* in = source->line[y] + a.x0;
        const int n = a.x1 - a.x0;
        uint32_t* row = reinterpret_cast<uint32_t*>(out->line[oy + y * scale]) + ox + a.x0 * scale;
        if (scale == 1) {
            for (int x = 0; x < n; x++)
                row[x] = colour[in[x]];
        } else if (scale == 2) {
            // Both rows written at once: the second is not read back from the first.
            uint32_t* below = reinterpret_cast<uint32_t*>(out->line[oy + y * 2 + 1]) + ox + a.x0 * 2;
            for (int x = 0; x < n; x++)
                row[2 * x] = row[2 * x + 1] = below[2 * x] = below[2 * x + 1] = colour[in[x]];
            continue;
        } else {
            uint32_t* at = row;
            for (int x = 0; x < n; x++)
                for (int k = 0; k < scale; k++)
                    *at++ = colour[in[x]];
        }
        for (int r = 1; r < scale; r++)
            std::memcpy(reinterpret_cast<uint32_t*>(out->line[oy + y * scale + r]) + ox + a.x0 * scale, row, row_bytes);
    }
}

// True when the X11 display's lines are the very image the X server is sent: 32-bit pixels in the
// server's own format, so nothing converts them on the way.
bool writes_straight_to_window(BITMAP* target)
{
    return is_screen_bitmap(target) && bitmap_color_depth(target) == 32 && _xwin.matching_formats &&
           _xwin.display != nullptr;
}

// Palettes compared by their colours alone: an entry's filler byte holds nothing.
bool same_colours(const RGB* a, const RGB* b)
{
    for (int i = 0; i < PAL_SIZE; i++)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
            return false;
    return true;
}

// A 32-bit memory bitmap the size of the scaled picture, for a display that converts what it is given.
BITMAP* frame_for(const PresentLayout& layout)
{
    const int w = PRESENT_W * layout.scale, h = PRESENT_H * layout.scale;
    if (frame && (frame->w != w || frame->h != h || bitmap_color_depth(frame) != 32)) {
        destroy_bitmap(frame);
        frame = nullptr;
    }
    if (!frame)
        frame = create_bitmap_ex(32, w, h);
    return frame;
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
    whole_picture_due = true;
    present_now();
}

void present_give_back_display()
{
    if (display && screen == picture)
        screen = display;
    display = nullptr;
}

int present_picture_x(int display_x)
{
    return std::clamp((display_x - layout_now.x) / layout_now.scale, 0, PRESENT_W - 1);
}

int present_picture_y(int display_y)
{
    return std::clamp((display_y - layout_now.y) / layout_now.scale, 0, PRESENT_H - 1);
}

namespace {

// Area `a` of the picture onto `target`, as present_scaled puts the whole picture.
void present_area(BITMAP* source, const PixelColours& colours, BITMAP* target, const PresentLayout& layout,
                  const Area& a)
{
    const int s = layout.scale, w = a.x1 - a.x0, h = a.y1 - a.y0;
    const int x = layout.x + a.x0 * s, y = layout.y + a.y0 * s;
    if (bitmap_color_depth(target) == 8) {
        // The display's own palette gives the colours.
        if (s == 1)
            blit(source, target, a.x0, a.y0, x, y, w, h);
        else
            stretch_blit(source, target, a.x0, a.y0, w, h, x, y, w * s, h * s);
        return;
    }
    if (is_memory_bitmap(target) && bitmap_color_depth(target) == 32) {
        convert_scaled(source, colours, target, layout.x, layout.y, s, a);
        return;
    }
    if (target == display && writes_straight_to_window(target)) {
        // The window's own image takes the converted pixels, and goes to the X server in one piece.
        XLOCK();
        convert_scaled(source, colours, target, layout.x, layout.y, s, a);
        XUNLOCK();
        _xwin_update_screen(x, y, w * s, h * s);
        return;
    }
    BITMAP* scaled = frame_for(layout);
    if (!scaled)
        return;
    convert_scaled(source, colours, scaled, 0, 0, s, a);
    blit(scaled, target, a.x0 * s, a.y0 * s, x, y, w * s, h * s);
}

// The columns of row y that differ from what the display shows: first..last + 1; first == last when none.
void row_change(int y, int& first, int& last)
{
    const unsigned char* now = picture->line[y];
    const unsigned char* was = shown->line[y];
    first = last = 0;
    if (std::memcmp(now, was, PRESENT_W) == 0)
        return;
    last = PRESENT_W;
    while (now[first] == was[first])
        first++;
    while (last > first && now[last - 1] == was[last - 1])
        last--;
}

bool presented_this_tick = false; // a tick need not look again at a picture just put on the display

// An area of the picture onto the display, and into the copy of what the display shows.
void put_area(const PixelColours& pixels, const Area& a)
{
    present_area(picture, pixels, display, layout_now, a);
    blit(picture, shown, a.x0, a.y0, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
}

} // namespace

void present_scaled(BITMAP* source, const RGB* palette, BITMAP* target, const PresentLayout& layout)
{
    present_area(source, pixel_colours(palette), target, layout, WHOLE_PICTURE);
}

// Only the rows that changed since the last time go to the display, each run of them in one piece;
// new colours on a display that does not take them from a palette of its own make every row new.
void present_now()
{
    if (!display)
        return;
    PALETTE colours;
    get_palette(colours);
    const bool all = whole_picture_due || (bitmap_color_depth(display) != 8 && !same_colours(colours, shown_palette));
    const PixelColours pixels = pixel_colours(colours);
    acquire_bitmap(display);
    if (all)
        put_area(pixels, WHOLE_PICTURE);
    // Otherwise each run of changed rows goes as one rectangle, as wide as its changes reach; the
    // unchanged row that ends a run is not looked at again.
    for (int y = 0; !all && y < PRESENT_H; y++) {
        int first, last;
        row_change(y, first, last);
        if (first == last)
            continue;
        Area a{first, last, y, y + 1};
        for (; a.y1 < PRESENT_H; a.y1++) {
            row_change(a.y1, first, last);
            if (first == last)
                break;
            a.x0 = std::min(a.x0, first);
            a.x1 = std::max(a.x1, last);
        }
        put_area(pixels, a);
        y = a.y1;
    }
    release_bitmap(display);
    presented_this_tick = true;
    std::memcpy(shown_palette, colours, sizeof(PALETTE));
    whole_picture_due = false;
}

void present_fade(const RGB* from, const RGB* to, int speed)
{
    PALETTE step;
    speed = std::clamp(speed, 1, 64);
    for (int c = 0; c < 64; c += speed) {
        fade_interpolate(from, to, step, c, 0, PAL_SIZE - 1);
        vsync();
        set_palette(step);
        present_now();
    }
    set_palette(to);
    present_now();
}

void present_fade_in(const RGB* to, int speed) { present_fade(black_palette, to, speed); }

void present_fade_out(int speed)
{
    PALETTE from;
    get_palette(from);
    present_fade(from, black_palette, speed);
}

void present_tick()
{
    if (!display)
        return;
    const bool held = toggle_keys_down();
    if (held && !toggle_keys_held && present_toggle_fullscreen)
        present_toggle_fullscreen();
    toggle_keys_held = held;
    if (!presented_this_tick)
        present_now();
    presented_this_tick = false;
}
