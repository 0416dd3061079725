// Start-up pieces that run without a display: the loading bar.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "shell/startup.h"

namespace {

class StartupTest : public ::testing::Test {
protected:
    // Installed once for the suite with no system driver, which is enough to create and draw on
    // memory bitmaps without a display.
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }
};

TEST_F(StartupTest, BarGrowsTwoPixelsEachSidePerStep)
{
    BITMAP* target = create_bitmap(640, 480);
    struct Case {
        int n;
        int left;
        int right;
    };
    // Worked numbers: the bar centres on x = 320 and widens 2 pixels per step, so n = 20 spans 320
    // - 40 = 280 to 360. The pixels just outside keep the background colour 3.
    for (const Case c : {Case{0, 320, 320}, Case{1, 318, 322}, Case{20, 280, 360}}) {
        clear_to_color(target, 3);
        draw_progress(target, c.n, "Loading data");
        EXPECT_EQ(getpixel(target, c.left, 244), 8) << c.n;
        EXPECT_EQ(getpixel(target, c.right, 244), 8) << c.n;
        EXPECT_EQ(getpixel(target, c.left - 1, 244), 3) << c.n;
        EXPECT_EQ(getpixel(target, c.right + 1, 244), 3) << c.n;
        EXPECT_EQ(getpixel(target, 206, 238), 8); // outline
        EXPECT_EQ(getpixel(target, 5, 265), 0);   // text line cleared
    }
    destroy_bitmap(target);
}

TEST_F(StartupTest, LoadingCallbacksStepEvery16th)
{
    // The counter persists between calls, so it is reset before counting. Steps fall on objects 1,
    // 17 and 33, every 16th starting with the first, giving 3 steps for 40 objects.
    datafile_objects_seen = 0;
    int steps_at[4] = {};
    int n = 0;
    for (int object = 1; object <= 40; ++object)
        if (progress_steps_datafile_object())
            steps_at[n++] = object;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(steps_at[0], 1);
    EXPECT_EQ(steps_at[1], 17);
    EXPECT_EQ(steps_at[2], 33);
    int colour_steps = 0;
    for (int pos = 0; pos < 256; ++pos)
        colour_steps += progress_steps_colour_table(pos);
    // The 256 positions of the colour table give 16 steps, one per 16 positions.
    EXPECT_EQ(colour_steps, 16);
}

} // namespace
