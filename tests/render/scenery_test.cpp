#include "render/scenery.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "render/fake_data.h"

namespace {

using fake_data::count_colour;

TEST(Scenery, StripHoldsOnlyBackgroundShades)
{
    fake_data::Fixture data;
    // A texture with indices far outside the background range, and garbage left in the scratch rows.
    BITMAP* brick = data.replace(gd::BRICK, 32, 32, 0);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            putpixel(brick, x, y, (x * 37 + y * 11) % 256);
    clear_to_color(back_buffer, 255);
    DecorRandom random{};
    random_seed(random, 12345);
    build_tower_background(random);
    EXPECT_EQ(0, count_colour(strip_buffer, 0, 0, 639, 63, 0) + count_colour(strip_buffer, 0, 0, 639, 63, 255));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 640; x++) {
            int c = getpixel(strip_buffer, x, y);
            ASSERT_TRUE(c >= 16 && c <= 31) << "pixel " << x << "," << y << " is " << c;
        }
}

TEST(Scenery, ShadingDarkensTheCentreMoreThanTheSides)
{
    fake_data::Fixture data(28);
    DecorRandom random{};
    random_seed(random, 0); // the source then returns 0 forever: the noise is always -1
    build_tower_background(random);
    // Scratch rows 96..127 are shaded but never blurred. The centre brick: 28 lowered by 8, noise -1.
    EXPECT_EQ(19, getpixel(back_buffer, 320, 100));
    // Column 0 lies outside every brick (shade 20 for a foreign index), lowered by about 2, noise -1.
    EXPECT_EQ(16, getpixel(back_buffer, 0, 100));
    // The in-place blur divides with truncation and sees already blurred pixels on its left, so a
    // flat area that borders darker pixels loses one shade.
    EXPECT_EQ(18, getpixel(strip_buffer, 320, 16));
}

// Strip row r painted 100 + r: the screen row a pixel lands on shows which strip row was drawn there.
TEST(Scenery, BackgroundMovesOnePixelForEveryTwoClimbed)
{
    fake_data::Fixture data;
    for (int y = 0; y < 64; y++)
        hline(strip_buffer, 0, y, 639, 100 + y);
    struct Case {
        int scroll;
        int shift; // strip row 0 lands on screen rows shift, shift + 64, ...
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {126, 63}, {127, 63}, {128, 0}, {130, 1}, {1000, 52}};
    for (const Case& c : cases) {
        TowerLayout t{};
        t.scroll = c.scroll;
        clear_to_color(back_buffer, 1);
        scenery_draw_background(back_buffer, t);
        int wrong = 0;
        for (int y = 0; y < 480; y++) {
            const int row = ((y - c.shift) % 64 + 64) % 64;
            for (int x : {60, 320, 579})
                wrong += getpixel(back_buffer, x, y) != 100 + row;
            for (int x : {59, 580}) // the walls cover the sides: the strip is not drawn there
                wrong += getpixel(back_buffer, x, y) != 1;
        }
        EXPECT_EQ(0, wrong) << "scroll " << c.scroll;
    }
}

TEST(Scenery, WallsRepeatEvery84PixelsClimbed)
{
    fake_data::Fixture data;
    BITMAP* wall = data.replace(gd::WALL, 132, 124, 0);
    for (int y = 0; y < 124; y++)
        hline(wall, 0, y, 131, 40 + y % 50); // a pattern that shows any vertical shift
    auto walls_at = [](int scroll) {
        TowerLayout t{};
        t.scroll = scroll;
        BITMAP* b = create_bitmap_ex(8, 640, 480);
        clear_bitmap(b);
        scenery_draw_walls(b, t);
        return b;
    };
    BITMAP* at0 = walls_at(0);
    BITMAP* at84 = walls_at(84);
    BITMAP* at42 = walls_at(42);
    bool same84 = true, same42 = true;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            same84 &= getpixel(at0, x, y) == getpixel(at84, x, y);
            same42 &= getpixel(at0, x, y) == getpixel(at42, x, y);
        }
    EXPECT_TRUE(same84);
    EXPECT_FALSE(same42);
    EXPECT_NE(0, getpixel(at0, 600, 240)); // right wall drawn
    EXPECT_NE(0, getpixel(at0, 40, 240));  // left wall drawn
    destroy_bitmap(at0);
    destroy_bitmap(at84);
    destroy_bitmap(at42);
}

TEST(Scenery, SignCarriesItsOutlinedNumber)
{
    fake_data::Fixture data;
    TowerLayout t{};
    for (Floor& f : t.rows)
        f = Floor{-1, 0, 0, 0, 0, 0};
    t.rows[5] = Floor{0, 10, 20, 51, 10, 0}; // floor 10, columns 10..20
    t.rows[0] = Floor{0, 0, 39, 1, 0, 0};    // the ground floor: no sign
    clear_bitmap(back_buffer);
    scenery_draw_platforms(back_buffer, t, 0, false);

    int surface = 464 - 16 * 5;
    int sx = (10 + 5) * 16, sy = surface + 10;
    EXPECT_EQ(100 + gd::SIGN_FIRST, getpixel(back_buffer, sx + 3, sy + 2));
    EXPECT_EQ(100 + gd::PLATFORM_FIRST, getpixel(back_buffer, 10 * 16 - 5, surface - 6));
    EXPECT_EQ(100 + gd::PLATFORM_FIRST + 2, getpixel(back_buffer, 20 * 16 + 1, surface - 6));

    // Reference: the number alone in colour 15 and its four shifted copies in colour 1.
    BITMAP* ref = create_bitmap_ex(8, 640, 480);
    clear_bitmap(ref);
    int cx = sx + 20;
    const int shifts[4][2] = {{1, 17}, {2, 16}, {0, 16}, {1, 15}};
    for (const auto& s : shifts)
        textout_centre_ex(ref, font, "10", cx + s[0], surface + s[1], 1, -1);
    textout_centre_ex(ref, font, "10", cx + 1, surface + 16, 15, -1);
    int white = 0, outline = 0;
    for (int y = surface + 14; y < surface + 28; y++)
        for (int x = cx - 12; x < cx + 14; x++) {
            int want = getpixel(ref, x, y);
            if (want == 0)
                continue;
            EXPECT_EQ(want, getpixel(back_buffer, x, y)) << x << "," << y;
            (want == 15 ? white : outline)++;
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(outline, 10);
    // The ground floor has no sign under it.
    EXPECT_EQ(0, count_colour(back_buffer, 0, 474, 639, 479, 100 + gd::SIGN_FIRST));
    destroy_bitmap(ref);
}

TEST(Scenery, GraphicsSetFollowsStyleStartFloorAndFloor1000)
{
    struct Case {
        int style, start_floor, number;
        int platform, sign;
    };
    const Case cases[] = {
        {0, 0, 1, 10, 69},     // ground floor, set 0
        {3, 2, 1600, 25, 74},  // set 5
        {0, 9, 51, 37, 78},    // start floor 9: set 9 from the ground
        {1, 9, 600, 37, 78},   // still set 9 above floor 100
        {9, 9, 4996, 37, 78},  // floor 999
        {10, 9, 5001, 40, 79}, // floor 1000 and up: set 10
        {10, 0, 9000, 40, 79},
    };
    for (const Case& c : cases) {
        Floor f{0, 0, 5, c.number, 0, c.style};
        EXPECT_EQ(c.platform, scenery_platform_object(f, c.start_floor)) << c.number;
        EXPECT_EQ(c.sign, scenery_sign_object(f, c.start_floor)) << c.number;
    }
}

} // namespace
