/*
 * Checks how save_screenshot numbers its PCX files in a fresh temporary folder: it starts at
 * screenshot_counter, passes over every name that already exists, writes the first free one and
 * leaves the counter one past it. Each test starts with the counter at zero and a 64x48 8-bit
 * picture of colour 3 with one pixel of 200, so a reloaded file shows that both its size and its
 * contents came through.
 */
#include "render/screenshot.h"

#include <string>

#include "support/temp_dir.h"

class ScreenshotTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        set_color_depth(8);
        screenshot_counter = 0; // as at the start of a run
        picture = create_bitmap(64, 48);
        ASSERT_NE(picture, nullptr);
        clear_to_color(picture, 3);
        putpixel(picture, 5, 7, 200);
    }

    void TearDown() override
    {
        destroy_bitmap(picture);
        TempDirTest::TearDown();
    }

    static std::string name(int n)
    {
        char text[32];
        // Three digits, zero-padded: 7 gives tower007.pcx.
        std::snprintf(text, sizeof text, "tower%03d.pcx", n);
        return text;
    }

    BITMAP* picture = nullptr;
};

TEST_F(ScreenshotTest, TakesTheNextFreeNumberAndNeverGoesBack)
{
    write_text(name(0), "taken");
    write_text(name(1), "taken");
    ASSERT_EQ(save_screenshot(picture), 0);
    ASSERT_TRUE(exists(name(2).c_str()));

    std::remove(name(0).c_str()); // a freed lower number is not tried again
    ASSERT_EQ(save_screenshot(picture), 0);
    EXPECT_TRUE(exists(name(3).c_str()));
    EXPECT_FALSE(exists(name(0).c_str()));
    // The first save passed 0 and 1 and wrote 2, leaving 3; the second wrote 3 and left 4.
    EXPECT_EQ(screenshot_counter, 4);

    PALETTE palette;
    BITMAP* saved = load_pcx(name(2).c_str(), palette);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->w, 64);
    EXPECT_EQ(saved->h, 48);
    EXPECT_EQ(getpixel(saved, 5, 7), 200);
    EXPECT_EQ(getpixel(saved, 0, 0), 3);
    destroy_bitmap(saved);
}

TEST_F(ScreenshotTest, NothingIsWrittenOnceTheCounterReachesTheLimit)
{
    for (int n = 0; n <= 998; n++)
        write_text(name(n), "");
    EXPECT_EQ(save_screenshot(picture), -1);
    EXPECT_FALSE(exists(name(999).c_str())); // free, but trying it used up the last number
    EXPECT_EQ(screenshot_counter, SCREENSHOT_LIMIT);

    std::remove(name(500).c_str());
    EXPECT_EQ(save_screenshot(picture), -1);
    EXPECT_FALSE(exists(name(500).c_str()));
}
