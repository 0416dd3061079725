#pragma once
// Character folders made by the content tests: a temporary working directory holding characters/,
// frame sheets written as PCX, and alerts captured instead of shown.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "content/character.h"
#include "support/temp_dir.h"

struct CapturedAlert {
    std::string line1, line2;
};
inline std::vector<CapturedAlert> captured_alerts;
inline void capture_alert(const char* line1, const char* line2) { captured_alerts.push_back({line1, line2}); }

struct SheetFrame {
    int x, y, w, h;
};

class CharacterFolderTest : public TempDirTest {
protected:
    static void SetUpTestSuite()
    {
        TempDirTest::SetUpTestSuite();
        set_color_depth(8);
    }

    void SetUp() override
    {
        TempDirTest::SetUp();
        mkdir("characters", 0755);
        captured_alerts.clear();
        character_alert_hook = capture_alert;
    }

    // characters/<name>/ with its definition file.
    static void make_character(const std::string& name, const std::string& definition)
    {
        std::string folder = "characters/" + name;
        mkdir(folder.c_str(), 0755);
        write_text(folder + "/" + name + ".txt", definition);
    }

    // A palette whose entry i is (i/4, 63 - i/4, 7): entry 0 is not black.
    static void test_palette(RGB* pal)
    {
        for (int i = 0; i < 256; ++i)
            pal[i] = RGB{static_cast<unsigned char>(i / 4), static_cast<unsigned char>(63 - i / 4), 7, 0};
    }

    // An 8-bit sheet of index 255 with frame k filled with index k + 1 and a 0 in its bottom-right pixel.
    static void write_sheet(const std::string& path, int w, int h, const std::vector<SheetFrame>& frames)
    {
        BITMAP* sheet = create_bitmap_ex(8, w, h);
        clear_to_color(sheet, CHARACTER_TRANSPARENT);
        for (size_t k = 0; k < frames.size(); ++k) {
            const SheetFrame& f = frames[k];
            rectfill(sheet, f.x, f.y, f.x + f.w - 1, f.y + f.h - 1, static_cast<int>(k) + 1);
            if (f.w > 1 && f.h > 1)
                putpixel(sheet, f.x + f.w - 1, f.y + f.h - 1, 0);
        }
        PALETTE pal;
        test_palette(pal);
        save_bitmap(path.c_str(), sheet, pal);
        destroy_bitmap(sheet);
    }

    // `count` frames of 4x(3 + k % 3) at x = 1 + 6k, y = k % 2, on a sheet with a spare last column and row.
    static std::vector<SheetFrame> row_of_frames(int count)
    {
        std::vector<SheetFrame> frames;
        for (int k = 0; k < count; ++k)
            frames.push_back({1 + 6 * k, k % 2, 4, 3 + k % 3});
        return frames;
    }
    static int row_width(int count) { return 1 + 6 * count + 1; }
    static constexpr int ROW_HEIGHT = 8;
};
