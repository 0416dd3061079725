// Switching between the window and full screen with a stand-in for set_gfx_mode that refuses modes.
#include "platform/window.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gamedata.h"
#include "support/temp_dir.h"

namespace {

std::vector<int> asked;   // cards asked for, in order
std::vector<int> refused; // cards the stand-in refuses
std::string sizes;        // "WxH " of every mode asked for

int fake_set_mode(int card, int w, int h, int, int)
{
    sizes += std::to_string(w) + "x" + std::to_string(h) + " ";
    asked.push_back(card);
    for (int r : refused)
        if (r == card)
            return -1;
    return 0;
}

class WindowTest : public TempDirTest {};

TEST_F(WindowTest, ARefusedModeReturnsToTheModeItLeft)
{
    struct Case {
        const char* what;
        int32_t fullscreen; // the option as the menu set it
        std::vector<int> refused;
        int result;
        int32_t fullscreen_after; // the option as it is kept
        int windowed_after;
        std::vector<int> asked;
        const char* log;
    };
    // clang-format off
    const Case cases[] = {
        {"to full screen", -1, {}, 1, -1, 0, {GFX_AUTODETECT}, "Switching to fullscreen (640x480)\n"},
        {"to the window", 0, {}, 1, 0, 1, {GFX_AUTODETECT_WINDOWED}, "Switching to window (640x480)\n"},
        {"full screen refused", -1, {GFX_AUTODETECT}, 0, 0, 1, {GFX_AUTODETECT, GFX_AUTODETECT_WINDOWED},
         "Switching to fullscreen (640x480)\n *** failed\nSwitching to window (640x480)\n"},
        {"window refused", 0, {GFX_AUTODETECT_WINDOWED}, 0, -1, 0, {GFX_AUTODETECT_WINDOWED, GFX_AUTODETECT},
         "Switching to window (640x480)\n *** failed\nSwitching to fullscreen (640x480)\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("log.txt");
        asked.clear();
        refused = c.refused;
        windowed = c.fullscreen ? 1 : 0; // the mode before the switch
        int32_t fullscreen = c.fullscreen;
        EXPECT_EQ(window_switch_mode(&fullscreen, fake_set_mode), c.result);
        EXPECT_EQ(fullscreen, c.fullscreen_after);
        EXPECT_EQ(windowed, c.windowed_after);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(read_text("log.txt"), c.log);
    }
}

// The window at the chosen scale, full screen as a window over the whole desktop at its own size; only
// a desktop whose size cannot be told gets the monitor's 640x480 mode.
TEST_F(WindowTest, ModesTakeTheirSizeFromTheDesktop)
{
    struct Case {
        int desktop_w, desktop_h, chosen;
        bool fullscreen;
        int card;
        const char* size;
    };
    const Case cases[] = {
        {1920, 1080, 0, false, GFX_AUTODETECT_WINDOWED, "1280x960 "},
        {1920, 1080, 1, false, GFX_AUTODETECT_WINDOWED, "640x480 "},
        {3840, 2160, 0, false, GFX_AUTODETECT_WINDOWED, "2560x1920 "},
        {1920, 1080, 0, true, GFX_AUTODETECT_WINDOWED, "1920x1080 "},
        {0, 0, 0, false, GFX_AUTODETECT_WINDOWED, "640x480 "},
        {0, 0, 0, true, GFX_AUTODETECT, "640x480 "},
    };
    static int desktop_w, desktop_h;
    for (const Case& c : cases) {
        desktop_w = c.desktop_w;
        desktop_h = c.desktop_h;
        window_desktop_size = [](int* w, int* h) {
            *w = desktop_w;
            *h = desktop_h;
            return desktop_w ? 0 : -1;
        };
        window_scale_choice = c.chosen;
        asked.clear();
        refused.clear();
        sizes.clear();
        EXPECT_EQ(window_set_mode(c.fullscreen, fake_set_mode), 1);
        EXPECT_EQ(asked, std::vector<int>{c.card}) << c.desktop_w << " " << c.fullscreen;
        EXPECT_EQ(sizes, c.size) << c.desktop_w << " " << c.chosen << " " << c.fullscreen;
    }
    window_desktop_size = get_desktop_resolution;
    window_scale_choice = 0;
}

TEST_F(WindowTest, NoModeAtAllEndsTheProgram)
{
    refused = {GFX_AUTODETECT, GFX_AUTODETECT_WINDOWED};
    int32_t fullscreen = -1;
    EXPECT_EXIT(window_switch_mode(&fullscreen, fake_set_mode), ::testing::ExitedWithCode(1), "");
}

} // namespace
