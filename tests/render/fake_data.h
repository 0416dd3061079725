#pragma once
// A small in-memory stand-in for data/data.dat and the game's buffers, for headless drawing tests.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "content/character.h"
#include "platform/gamedata.h"

namespace fake_data {

struct Size {
    int index, w, h;
};

// Sizes close to the real pictures; every other object is an 8x8 square.
inline const Size SIZES[] = {
    {gd::BRICK, 32, 32},
    {gd::CLOCK_FACE, 56, 56},
    {gd::CLOCK_HAND, 8, 30},
    {gd::COMBO_BADGE, 60, 30},
    {gd::COMBO_FILL, 16, 100},
    {gd::COMBO_FRAME, 40, 130},
    {gd::GAME_OVER_PANEL, 320, 200},
    {gd::HURRY_BANNER, 200, 40},
    {gd::WALL, 132, 124},
    {gd::REPLAY_PANEL, 150, 40},
    {gd::SIGN_FIRST, 40, 24},
};

// Object i is filled with colour 100 + i, so every picture can be told apart; the brick uses `brick_colour`.
class Fixture {
public:
    explicit Fixture(int brick_colour = 24)
    {
        static const int started = install_allegro(SYSTEM_NONE, &errno, atexit);
        (void)started;
        set_color_depth(8);
        objects_.resize(gd::OBJECT_COUNT + 1);
        for (int i = 0; i < gd::OBJECT_COUNT; i++) {
            DATAFILE& d = objects_[i];
            d = DATAFILE{};
            if (i == gd::FONT_MENU || i == gd::FONT_TITLE || i == gd::FONT_SMALL) {
                d.dat = font;
                d.type = DAT_FONT;
                continue;
            }
            int w = 8, h = 8;
            for (const Size& s : SIZES)
                if (s.index == i || (s.index == gd::SIGN_FIRST && i > gd::SIGN_FIRST && i < gd::SIGN_FIRST + 11))
                    w = s.w, h = s.h;
            BITMAP* b = create_bitmap_ex(8, w, h);
            clear_to_color(b, i == gd::BRICK ? brick_colour : 100 + i);
            d.dat = b;
            d.type = DAT_BITMAP;
            bitmaps_.push_back(b);
        }
        objects_[gd::OBJECT_COUNT] = DATAFILE{nullptr, DAT_END, 0, nullptr};
        game_data = objects_.data();
        back_buffer = create_bitmap_ex(8, 640, 480);
        strip_buffer = create_bitmap_ex(8, 640, 64);
        clear_to_color(strip_buffer, 16);
        for (int i = 0; i < CHARACTER_FRAMES; i++) {
            character.frames[i] = create_bitmap_ex(8, 28, 52);
            clear_to_color(character.frames[i], 200 + i);
        }
    }
    ~Fixture()
    {
        for (BITMAP* b : bitmaps_)
            destroy_bitmap(b);
        for (BITMAP*& f : character.frames) {
            destroy_bitmap(f);
            f = nullptr;
        }
        destroy_bitmap(back_buffer);
        destroy_bitmap(strip_buffer);
        back_buffer = strip_buffer = nullptr;
        game_data = nullptr;
    }
    // Replaces one object's picture by a fresh one filled with `colour` (bitmaps with a pattern go here).
    BITMAP* replace(int index, int w, int h, int colour)
    {
        BITMAP* b = create_bitmap_ex(8, w, h);
        clear_to_color(b, colour);
        objects_[index].dat = b;
        bitmaps_.push_back(b);
        return b;
    }

private:
    std::vector<DATAFILE> objects_;
    std::vector<BITMAP*> bitmaps_;
};

// Number of pixels of `colour` within the rectangle.
inline int count_colour(BITMAP* b, int x0, int y0, int x1, int y1, int colour)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (getpixel(b, x, y) == colour)
                n++;
    return n;
}

} // namespace fake_data
