// Darkening, the panel's size, the presentation modes and palette rotation, on memory bitmaps.
#include "frontend/panels.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "persist/options.h"
#include "platform/gamedata.h"

namespace {

constexpr int W = 640;
constexpr int H = 480;

// Each test gets a fresh 8-bit buffer painted with a coordinate pattern and a target cleared to 0,
// so a target pixel names the buffer pixel it was copied from.
class PanelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Allegro starts once per suite with no system driver, so everything runs on memory
        // bitmaps without a display.
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
    }

    void SetUp() override
    {
        buffer = create_bitmap_ex(8, W, H);
        target = create_bitmap_ex(8, W, H);
        // Every pixel of the buffer tells where it came from: index = (x + 3y) mod 255 + 1, never 0.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                putpixel(buffer, x, y, source_index(x, y));
        // 0 never comes from source_index, so a 0 left in the target marks a pixel nothing drew,
        // such as the roll's black seams.
        clear_to_color(target, 0);
    }

    void TearDown() override
    {
        destroy_bitmap(buffer);
        destroy_bitmap(target);
    }

    // Gives 1 to 255; for example (17, 33) gives (17 + 99) mod 255 + 1 = 117.
    static int source_index(int x, int y) { return (x + 3 * y) % 255 + 1; }

    BITMAP* buffer = nullptr;
    BITMAP* target = nullptr;
};

TEST_F(PanelsTest, DarkenLightsEveryPixelAtLevel80AndLeavesSolidMode)
{
    PALETTE pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = RGB{static_cast<unsigned char>(i / 4), static_cast<unsigned char>(i / 8), 40, 0};
    // Levels are built towards black; the checks below read the same global light_table at level
    // 80.
    create_light_table(&light_table, pal, 0, 0, 0, nullptr);
    BITMAP* small = create_bitmap_ex(8, 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            putpixel(small, x, y, 100 + x + 10 * y);
    darken_bitmap(small);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(getpixel(small, x, y), light_table.data[80][100 + x + 10 * y]);
    EXPECT_NE(light_table.data[80][200], 200); // the level really darkens
    // Reading back exactly 200 after drawing it shows darken_bitmap left the drawing mode solid,
    // since level 80 would have changed that index.
    rectfill(small, 0, 0, 6, 4, 200);
    EXPECT_EQ(getpixel(small, 3, 3), 200);
    destroy_bitmap(small);
}

TEST(PanelRect, AtLeast200WideAndCentredOn320)
{
    const std::string long_line(50, 'W'); // 400 pixels in the 8-pixel built-in font
    struct Case {
        const char* line1;
        const char* line2;
        PanelRect rect;
    };
    const Case cases[] = {
        {"Replay saved", "ok", {204, 140, 232, 100}},
        {nullptr, nullptr, {204, 140, 232, 100}},
        {long_line.c_str(), "short", {104, 140, 432, 100}},
        {"short", long_line.c_str(), {104, 140, 432, 100}},
    };
    for (const Case& c : cases) {
        PanelRect r = message_panel_rect(font, c.line1, c.line2);
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.w, c.rect.w);
        EXPECT_EQ(r.h, c.rect.h);
        EXPECT_EQ(r.x + r.w / 2, 320);
    }
}

TEST(MessagePanelStep, LeftYesRightNoEscapeAlwaysNo)
{
    struct Case {
        int answer;
        InputBits player, menu;
        int esc;
        int expected, done;
    };
    // answer -1 is yes and 0 is no: LEFT alone sets -1, RIGHT sets 0 and wins when both are held,
    // ESC forces 0; JUMP from either set, ESC or the menus' ENTER set done to 1.
    const Case cases[] = {
        {0, INPUT_LEFT, 0, 0, -1, 0},
        {-1, 0, INPUT_RIGHT, 0, 0, 0},
        {0, INPUT_LEFT, INPUT_RIGHT, 0, 0, 0}, // both held: no
        {-1, INPUT_LEFT | INPUT_RIGHT, 0, 0, 0, 0},
        {-1, 0, 0, 0, -1, 0},         // the answer stays between ticks
        {-1, INPUT_LEFT, 0, 1, 0, 1}, // ESC: no, even after LEFT
        {-1, INPUT_JUMP, 0, 0, -1, 1},
        {0, INPUT_LEFT, INPUT_JUMP, 0, -1, 1},
        {-1, 0, INPUT_ENTER, 0, -1, 1},
        {-1, INPUT_ENTER, 0, 0, -1, 0}, // ENTER counts from the menus' own keys only
        {0, INPUT_UP | INPUT_DOWN | INPUT_PAUSE, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Controls player{}, menu{};
        player.bits = c.player;
        menu.bits = c.menu;
        // Starting from -5 shows the step writes done on each call, 0 included.
        int done = -5;
        EXPECT_EQ(message_panel_step(c.answer, &player, &menu, c.esc, &done), c.expected)
            << int(c.player) << " " << int(c.menu) << " " << c.esc;
        EXPECT_EQ(done, c.done) << int(c.player) << " " << int(c.menu) << " " << c.esc;
    }
}

TEST(PresentationMath, WaveOffsets)
{
    struct Case {
        int frame_counter, floor, y, offset;
    };
    // The phase is 5 × frame_counter + y out of 256 steps a turn, peaking at floor / 2: y 64 at
    // tick 0 and y 59 at tick 1 both land on a quarter turn.
    const Case cases[] = {
        {123, 0, 17, 0},                 // floor 0: unchanged picture
        {0, 10, 64, 5},                  // quarter turn: full amplitude F / 2
        {0, 10, 192, -5},                // three quarters: shifted left
        {1, 10, 59, 5},                  // 5T + y is what counts
        {0, 10, 0, 0},    {0, 7, 64, 4}, // 3.5 rounds away from zero
        {0, 7, 192, -4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presentation_wave_offset(c.frame_counter, c.floor, c.y), c.offset)
            << c.frame_counter << " " << c.floor << " " << c.y;
}

TEST(PresentationMath, ZoomWindowStaysInsideTheFrame)
{
    struct Case {
        double pos;
        int lead, limit, origin;
    };
    // The origin is pos minus lead as a whole number, held within 0 to limit: 300.5 - 160 gives
    // 140, 599 - 80 = 519 is held at 480.
    const Case cases[] = {
        {100.0, 160, 320, 0},   {159.9, 160, 320, 0},   {300.5, 160, 320, 140},
        {480.0, 160, 320, 320}, {639.0, 160, 320, 320}, {399.0, 160, 240, 239},
        {-20.0, 80, 480, 0},    {599.0, 80, 480, 480},  {620.0, 80, 480, 480},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presentation_zoom_origin(c.pos, c.lead, c.limit), c.origin) << c.pos;
}

TEST_F(PanelsTest, PresentationModesMoveThePixelsWhereTheyBelong)
{
    PresentationView view{0, 100, 639.0, 479.0};
    // Mode 0 copies straight; mode 1 mirrors left to right, mode 2 top to bottom.
    presentation_draw(buffer, target, 0, view);
    EXPECT_EQ(getpixel(target, 17, 33), source_index(17, 33));

    presentation_draw(buffer, target, 1, view);
    EXPECT_EQ(getpixel(target, 0, 5), source_index(639, 5));
    presentation_draw(buffer, target, 2, view);
    EXPECT_EQ(getpixel(target, 5, 0), source_index(5, 479));

    view.floor = 10;
    // Mode 3 at floor 10 shifts row 64 five pixels right and row 192 five left, matching the wave
    // cases above.
    presentation_draw(buffer, target, 3, view);
    EXPECT_EQ(getpixel(target, 105, 64), source_index(100, 64));
    EXPECT_EQ(getpixel(target, 100, 192), source_index(105, 192));

    // The zoom windows stay inside the buffer even with the player in the bottom-right corner.
    presentation_draw(buffer, target, 6, view);
    // Mode 6 takes its window from (480, 360) and mode 5 from (320, 240), each pushed back until
    // its far corner meets the frame's bottom-right corner.
    EXPECT_EQ(getpixel(target, 639, 479), source_index(639, 479));
    EXPECT_EQ(getpixel(target, 0, 0), source_index(480, 360));
    presentation_draw(buffer, target, 5, view);
    EXPECT_EQ(getpixel(target, 0, 0), source_index(320, 240));

    view.floor = 500; // rolls by 500 mod 480 = 20 rows, with black seams
    // Mode 4 rolls the picture down 20 rows with wrap: row 21 shows source row 1, row 5 shows row
    // 465 (5 - 20 + 480), and rows 19 and 20, where the wrap meets, stay black.
    presentation_draw(buffer, target, 4, view);
    EXPECT_EQ(getpixel(target, 9, 20), 0);
    EXPECT_EQ(getpixel(target, 9, 19), 0);
    EXPECT_EQ(getpixel(target, 9, 21), source_index(9, 1));
    EXPECT_EQ(getpixel(target, 9, 5), source_index(9, 465));
}

TEST(PaletteCycle, RotatesOneRangeUpByOne)
{
    PALETTE pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = RGB{static_cast<unsigned char>(i % 64), 0, 0, 0};
    // Entry 224 takes the old 239 and each of 225 to 239 its lower neighbour's old value; the
    // checks on 223 and 240 show the neighbours untouched.
    rotate_palette_range(pal, 224, 239);
    EXPECT_EQ(pal[224].r, 239 % 64);
    for (int i = 225; i <= 239; ++i)
        EXPECT_EQ(pal[i].r, (i - 1) % 64) << i;
    EXPECT_EQ(pal[223].r, 223 % 64);
    EXPECT_EQ(pal[240].r, 240 % 64);
}

TEST_F(PanelsTest, CyclingFollowsEyeCandy)
{
    PALETTE pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = RGB{static_cast<unsigned char>(i % 64), 0, 0, 0};
    struct Case {
        int eye_candy;
        int entry_224;
    };
    // Eye candy 1 and 2 leave the palette as set, while 0 rotates it, moving entry 239's red into
    // 224; set_palette restores the start before each case.
    const Case cases[] = {{1, 224 % 64}, {2, 224 % 64}, {0, 239 % 64}};
    for (const Case& c : cases) {
        set_palette(pal);
        options.eye_candy = c.eye_candy;
        cycle_palette(224, 239);
        RGB now;
        get_color(224, &now);
        EXPECT_EQ(now.r, c.entry_224) << c.eye_candy;
    }
}

TEST_F(PanelsTest, AfterGameBackdropKeepsOnePixelInFourAndDrawsThePanel)
{
    BITMAP* panel = create_bitmap_ex(8, 38, 17);
    clear_to_color(panel, 77);
    // The extra last slot holds the DAT_END marker; only the panel background is filled in.
    DATAFILE objects[gd::OBJECT_COUNT + 1] = {};
    objects[gd::PANEL_BACKGROUND] = DATAFILE{panel, DAT_BITMAP, 38 * 17, nullptr};
    objects[gd::OBJECT_COUNT].type = DAT_END;
    // after_game_backdrop works on the global game_data and back_buffer, so both point at the
    // test's objects and buffer for the call and are put back afterwards.
    DATAFILE* saved_data = game_data;
    BITMAP* saved_buffer = back_buffer;
    game_data = objects;
    back_buffer = buffer;
    after_game_backdrop();
    // Only pixels with both coordinates odd keep their source index; (1, 1) survives while its
    // three neighbours turn 0.
    EXPECT_EQ(getpixel(buffer, 0, 0), 0);
    EXPECT_EQ(getpixel(buffer, 1, 0), 0);
    EXPECT_EQ(getpixel(buffer, 0, 1), 0);
    EXPECT_EQ(getpixel(buffer, 1, 1), source_index(1, 1));
    // Colour 77 fills from (120, 140) to (499, 309); (501, 311) is odd in both coordinates, so
    // outside the panel it shows the kept source pixel.
    EXPECT_EQ(getpixel(buffer, 120, 140), 77);
    EXPECT_EQ(getpixel(buffer, 499, 309), 77);
    EXPECT_EQ(getpixel(buffer, 501, 311), source_index(501, 311));
    game_data = saved_data;
    back_buffer = saved_buffer;
    destroy_bitmap(panel);
}

} // namespace
