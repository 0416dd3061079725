// The welcome ticker's run through its area and the credits' music fade.
#include "frontend/credits.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

TEST(Scroller, RunsFromTheRightEdgeUntilItHasLeftOnTheLeft)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    BITMAP* bmp = create_bitmap_ex(8, 200, 40);
    Scroller s;
    scroller_init(&s, font, "XXXX", 100, 8, -1); // 32 pixels in the built-in font
    EXPECT_EQ(s.text_length, 32);
    EXPECT_EQ(s.pos, 100); // just outside: the band is empty at first

    struct Case {
        int pos;
        int drawn;    // scroller_draw's answer
        int ink_from; // first column with ink, -1 for none
    };
    const Case cases[] = {
        {100, -1, 110}, // the clip takes in the column at the area's right edge
        {101, 0, -1},   {90, -1, 10 + 90}, {0, -1, 10}, {-20, -1, 10}, // clipped at the area's left edge
        {-32, -1, -1},  {-33, 0, -1},                                  // wholly gone: the caller resets
    };
    for (const Case& c : cases) {
        clear_bitmap(bmp);
        s.pos = c.pos;
        EXPECT_EQ(scroller_draw(&s, bmp, 10, 5), c.drawn) << c.pos;
        int first = -1;
        for (int x = 0; x < bmp->w && first < 0; ++x)
            for (int y = 0; y < bmp->h; ++y)
                if (getpixel(bmp, x, y)) {
                    first = x;
                    break;
                }
        EXPECT_EQ(first, c.ink_from) << c.pos;
        EXPECT_EQ(bmp->cl, 0); // the clip is the whole bitmap again
        EXPECT_EQ(bmp->cr, bmp->w);
    }
    scroller_advance(&s, -2);
    EXPECT_EQ(s.pos, -35);
    scroller_reset(&s);
    EXPECT_EQ(s.pos, 100);
    destroy_bitmap(bmp);
}

TEST(Credits, MusicFadesToSilenceOverTheCreditsWhateverTheVolume)
{
    struct Case {
        int volume;
        int ticks;
        int level; // truncated as the sample takes it
    };
    const Case cases[] = {
        {150, 0, 150}, {150, 75, 75}, {150, 150, 0}, {100, 1, 99},  {100, 75, 50}, {100, 149, 0},
        {25, 6, 24},   {25, 75, 12},  {25, 140, 1},  {250, 1, 248}, {0, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(credits_music_level(c.volume, c.ticks)), c.level) << c.volume << " " << c.ticks;
}

} // namespace
