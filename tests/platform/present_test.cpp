// Where the picture goes: desktop sizes x chosen scale x window or fullscreen.
#include "platform/present.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Present, LayoutFollowsTheDesktopTheChoiceAndTheMode)
{
    struct Case {
        int desktop_w, desktop_h, chosen;
        bool fullscreen;
        PresentLayout want;
    };
    const Case cases[] = {
        // Windows: the largest whole scale within 90% of the desktop, or the player's smaller choice.
        {1920, 1080, 0, false, {1280, 960, 2, 0, 0}},
        {3840, 2160, 0, false, {2560, 1920, 4, 0, 0}},
        {2560, 1440, 0, false, {1280, 960, 2, 0, 0}}, // three times would be 1440 rows, over 90% of 1440
        {1024, 768, 0, false, {640, 480, 1, 0, 0}},
        {800, 600, 0, false, {640, 480, 1, 0, 0}},
        {640, 480, 0, false, {640, 480, 1, 0, 0}},
        {0, 0, 0, false, {640, 480, 1, 0, 0}}, // no desktop size known
        {1920, 1080, 1, false, {640, 480, 1, 0, 0}},
        {1920, 1080, 2, false, {1280, 960, 2, 0, 0}},
        {1920, 1080, 3, false, {1280, 960, 2, 0, 0}}, // too large for this desktop: the largest that fits
        {3840, 2160, 3, false, {1920, 1440, 3, 0, 0}},
        {3840, 2160, 99, false, {2560, 1920, 4, 0, 0}},
        {3840, 2160, -1, false, {2560, 1920, 4, 0, 0}},
        // Fullscreen: the desktop itself, the picture as large as fits, centred.
        {1920, 1080, 0, true, {1920, 1080, 2, 320, 60}},
        {1920, 1080, 1, true, {1920, 1080, 2, 320, 60}},
        {3840, 2160, 0, true, {3840, 2160, 4, 640, 120}},
        {1280, 1024, 0, true, {1280, 1024, 2, 0, 32}},
        {1366, 768, 0, true, {1366, 768, 1, 363, 144}},
        {640, 480, 0, true, {640, 480, 1, 0, 0}},
        {320, 200, 0, true, {640, 480, 1, 0, 0}}, // smaller than the picture: the picture's own size
        {7680, 4320, 0, true, {7680, 4320, 8, 1280, 240}},
        {20000, 20000, 0, true, {20000, 20000, 8, 7440, 8080}}, // never beyond eight times
    };
    for (const Case& c : cases) {
        const PresentLayout got = present_layout(c.desktop_w, c.desktop_h, c.chosen, c.fullscreen);
        const std::string what = std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h) + " scale " +
                                 std::to_string(c.chosen) + (c.fullscreen ? " fullscreen" : " window");
        EXPECT_EQ(got.window_w, c.want.window_w) << what;
        EXPECT_EQ(got.window_h, c.want.window_h) << what;
        EXPECT_EQ(got.scale, c.want.scale) << what;
        EXPECT_EQ(got.x, c.want.x) << what;
        EXPECT_EQ(got.y, c.want.y) << what;
    }
}

TEST(Present, LargestWindowScaleKeepsATenthOfTheDesktopFree)
{
    EXPECT_EQ(present_largest_window_scale(1920, 1080), 2);
    EXPECT_EQ(present_largest_window_scale(1423, 1067), 2); // 90% is 1280.7 x 960.3
    EXPECT_EQ(present_largest_window_scale(1422, 1067), 1); // 90% is 1279.8 wide
    EXPECT_EQ(present_largest_window_scale(1423, 1066), 1); // 90% is 959.4 high
    EXPECT_EQ(present_largest_window_scale(3840, 2160), 4);
    EXPECT_EQ(present_largest_window_scale(100, 100), 1);
}

} // namespace
