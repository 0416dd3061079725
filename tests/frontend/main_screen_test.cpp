// What the option items' values do once the main screen applies them, the highscore rows and the
// fun-mode background window, on memory bitmaps.
#include "frontend/main_screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "content/catalogue.h"
#include "frontend/menu.h"
#include "persist/highscore.h"
#include "persist/options.h"

namespace {

class MainScreenTest : public ::testing::Test {
protected:
    // Runs once for the suite: Allegro without a system driver, and 8-bit colour for any bitmap
    // made without its own depth.
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
    }

    // Puts a three-entry catalogue in place of the real one, which is kept for TearDown: two valid
    // entries with previews of different widths, and a third, invalid one with no preview. The
    // palettes differ by entry, so comparing palettes shows which entry was copied. The array is
    // static so its pointer outlives SetUp, and memset clears whatever the previous test left in
    // it.
    void SetUp() override
    {
        options_set_defaults(&options);
        saved_catalogue = catalogue;
        static CharacterEntry entries[3];
        std::memset(entries, 0, sizeof entries);
        const char* names[3] = {"gorvin_the_trekkel", "zz_night", "broken"};
        for (int i = 0; i < 3; ++i) {
            std::strcpy(entries[i].name, names[i]);
            entries[i].preview = i < 2 ? create_bitmap_ex(8, 10 + i, 10) : nullptr;
            entries[i].valid = i < 2;
            for (int c = 0; c < PAL_SIZE; ++c)
                entries[i].palette[c] =
                    RGB{static_cast<unsigned char>((c + 20 * i) % 64), static_cast<unsigned char>(i), 7, 0};
        }
        catalogue = CharacterCatalogue{entries, 3, 0};
    }

    void TearDown() override
    {
        // Previews are freed through the test catalogue before the saved one is put back.
        for (int i = 0; i < catalogue.count; ++i)
            if (catalogue.entries[i].preview)
                destroy_bitmap(catalogue.entries[i].preview);
        catalogue = saved_catalogue;
    }

    CharacterCatalogue saved_catalogue{};
};

TEST_F(MainScreenTest, SavedOptionsReachTheMenuAndComeBackUnchanged)
{
    options.sound_volume = 75;
    options.music_volume = 0;
    options.eye_candy = 2;
    options.start_floor = 2;
    options.max_start_floor = 4;
    std::strcpy(options.character, "ZZ_NIGHT");
    catalogue.selected = 1;
    // Options and catalogue go into the menu items first, and apply then writes them back, so this
    // pair checks a round trip.
    main_screen_take_options();
    main_screen_take_catalogue();
    EXPECT_EQ(menu_sound_slider.value, 75);
    EXPECT_EQ(menu_music_slider.value, 0);
    EXPECT_EQ(menu_eye_candy.index, 2);
    EXPECT_EQ(menu_start_floor.value, 2);
    EXPECT_EQ(menu_start_floor.max, 4);
    EXPECT_EQ(menu_character.value, 1);
    EXPECT_EQ(menu_character.max, 2);

    // Returns the music volume held before applying, which here is the 0 just set.
    EXPECT_EQ(main_screen_apply_values(), 0);
    EXPECT_EQ(options.sound_volume, 75);
    EXPECT_EQ(options.music_volume, 0);
    EXPECT_EQ(options.eye_candy, 2);
    EXPECT_EQ(options.start_floor, 2);
    EXPECT_STREQ(options.character, "zz_night"); // the folder's own spelling
    EXPECT_EQ(menu_context.icon_base, 16);       // pictures 16, 17, 18 for start floor 2
}

TEST_F(MainScreenTest, EditedValuesTakeEffect)
{
    main_screen_take_options();
    main_screen_take_catalogue();
    menu_sound_slider.value = 250;
    menu_music_slider.value = 25;
    menu_eye_candy.index = 1;
    // max_start_floor changes after take_options, yet apply still picks up 3 as the range's limit.
    options.max_start_floor = 3;
    menu_start_floor.value = 3;
    menu_character.value = 1;
    EXPECT_EQ(main_screen_apply_values(), 150); // the music volume before
    EXPECT_EQ(options.sound_volume, 250);
    EXPECT_EQ(options.music_volume, 25);
    EXPECT_EQ(options.eye_candy, 1);
    EXPECT_EQ(menu_start_floor.max, 3);
    EXPECT_EQ(options.start_floor, 3);
    // Three pictures per floor: 16 at floor 2 and 19 at floor 3.
    EXPECT_EQ(menu_context.icon_base, 19);
    EXPECT_EQ(catalogue.selected, 1);
    EXPECT_STREQ(options.character, "zz_night");
    EXPECT_EQ(menu_character.picture, catalogue.entries[1].preview);
    EXPECT_EQ(std::memcmp(menu_character.palette, catalogue.entries[1].palette, sizeof(PALETTE)), 0);
}

// Index 2 is the entry without a preview, 3 is past the end and -1 is before the start; each must
// leave entry 0 selected. The first apply sets entry 0 as that starting state.
TEST_F(MainScreenTest, ACharacterThatCannotBeShownChangesNothing)
{
    main_screen_take_catalogue();
    main_screen_apply_values();
    for (int index : {2, 3, -1}) {
        menu_character.value = index;
        main_screen_apply_values();
        EXPECT_EQ(catalogue.selected, 0) << index;
        EXPECT_STREQ(options.character, "gorvin_the_trekkel") << index;
        EXPECT_EQ(menu_character.picture, catalogue.entries[0].preview) << index;
    }
}

TEST(MainScreenDraw, HighscoreRowColumns)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    BITMAP* bmp = create_bitmap_ex(8, 640, 100);
    clear_bitmap(bmp);
    HighscoreEntry entry{{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 904, 58, 18}; // a name without its NUL
    draw_highscore_entry(&entry, bmp, font, 300, 10);
    // Columns with ink, in the built-in 8-pixel font: the name from x - 30 over 8 letters, then
    // numbers ending just left of x + 80, x + 140 and x + 230.
    auto ink_in = [&](int x0, int x1) {
        // Only rows 10 to 17 are searched, the eight-pixel text band drawn at y = 10.
        for (int x = x0; x <= x1; ++x)
            for (int y = 10; y < 18; ++y)
                if (getpixel(bmp, x, y))
                    return true;
        return false;
    };
    // With x = 300 the name covers 270 to 333, eight letters of eight pixels each. The numbers are
    // right-aligned, so "58" takes the sixteen columns 364 to 379, "18" ends at 439 and "904" ends
    // at 529.
    EXPECT_TRUE(ink_in(270, 333));
    EXPECT_FALSE(ink_in(334, 363));
    EXPECT_TRUE(ink_in(364, 379)); // "58"
    EXPECT_FALSE(ink_in(380, 423));
    EXPECT_TRUE(ink_in(424, 439)); // "18"
    EXPECT_FALSE(ink_in(440, 505));
    EXPECT_TRUE(ink_in(506, 529)); // "904"
    EXPECT_FALSE(ink_in(530, 639));
    destroy_bitmap(bmp);
}

TEST(MainScreenDraw, FunWindowCirclesTheBackground)
{
    struct Case {
        int32_t angle;
        int x, y;
    };
    // The cases lie on an ellipse centred at (160, 120) with radii 160 and 120, where a full turn
    // is 256: angle 64 gives x = 160 and y = 120 + 120 = 240, so growing angles first move the
    // window down.
    const Case cases[] = {{0, 320, 120}, {64, 160, 240}, {128, 0, 120}, {192, 160, 0}, {256, 320, 120}};
    for (const Case& c : cases) {
        // Both start at -1 so that an output left unwritten fails the check.
        int x = -1, y = -1;
        main_screen_fun_window(c.angle, &x, &y);
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
}

} // namespace
