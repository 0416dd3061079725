/*
 * Checks how the play field is drawn: the character pose chosen from the player's motion, the
 * replay bar's length, and whole frames that draw_play_field puts into the fake data's back
 * buffer. The fake data fills object i with colour 100 + i and character frame i with 200 + i, so
 * tests find what was drawn by counting or sampling a colour. The drawing tests share globals
 * (options, fun_mode, key[], tick_clock) and set what they read. PlayFieldDraw gives every test a
 * ground floor with the character standing on it.
 */
#include "render/playfield.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_script.h"
#include "core/game.h"
#include "core/tick.h"
#include "persist/options.h"
#include "platform/clock.h"
#include "render/fake_data.h"

namespace {

using fake_data::count_colour;

// Zero-initialised, so every field but position and horizontal speed starts at 0.
Player standing(double x, double y, double vx)
{
    Player p{};
    p.x = x;
    p.y = y;
    p.vx = vx;
    return p;
}

TEST(PlayFieldPose, FrameFollowsMotion)
{
    struct Case {
        const char* what;
        int jump_state;
        double vx, vy;
        int anim, spin, edge;
        int n, scroll;
        double y;
        int frame;
        PoseDraw draw;
        int anim_after;
    };
    // From the rows: standing shows 9, 0 or 10 by n, a slow walk frame 1 with anim reset, a run 1
    // + anim, restarting anim at 0 from 4 up. Rising fast, rising slowly and falling show 5, 6 and
    // 7, near-vertical rising 8, and a spin 12 rotated.
    const Case cases[] = {
        {"idle start", 0, 0.001, 0, 0, 0, 0, 5, 0, 431, 9, POSE_PLAIN, 0},
        {"idle rest", 0, 0.001, 0, 0, 0, 0, 20, 0, 431, 0, POSE_PLAIN, 0},
        {"idle blink", 0, 0.001, 0, 0, 0, 0, 30, 0, 431, 10, POSE_PLAIN, 0},
        {"idle after", 0, 0.0, 0, 0, 0, 0, 40, 0, 431, 0, POSE_MIRRORED, 0},
        {"slow walk", 0, 0.1, 0, 3, 0, 0, 20, 0, 431, 1, POSE_PLAIN, 0},
        {"slow walk left", 0, -0.19, 0, 2, 0, 0, 20, 0, 431, 1, POSE_MIRRORED, 0},
        {"run", 0, 1.0, 0, 2, 0, 0, 20, 0, 431, 3, POSE_PLAIN, 2},
        {"run wraps", 0, -3.0, 0, 4, 0, 0, 20, 0, 431, 1, POSE_MIRRORED, 0},
        {"run far past", 0, 3.0, 0, 9, 0, 0, 20, 0, 431, 1, POSE_PLAIN, 0},
        {"rising fast", 1, 2.0, -5.0, 0, 0, 0, 20, 0, 300, 5, POSE_PLAIN, 0},
        {"rising slowly", 1, 2.0, -2.0, 0, 0, 0, 20, 0, 300, 6, POSE_PLAIN, 0},
        {"falling fast", 2, 2.0, 4.0, 0, 0, 0, 20, 0, 300, 7, POSE_PLAIN, 0},
        {"dropping off", 3, -2.0, 4.0, 0, 0, 0, 20, 0, 300, 7, POSE_MIRRORED, 0},
        {"straight up", 1, 0.005, -5.0, 0, 0, 0, 20, 0, 300, 8, POSE_PLAIN, 0},
        {"spin slow", 1, 0.005, -5.0, 0, 1, 0, 20, 0, 300, 12, POSE_ROTATED, 0},
        {"spin fast", 2, 9.0, 5.0, 3, 1, 0, 20, 0, 300, 12, POSE_ROTATED, 0},
        {"low, tower moving", 0, 0.001, 0, 0, 0, 0, 5, 201, 401, 11, POSE_PLAIN, 0},
        {"low, scroll 200", 0, 0.001, 0, 0, 0, 0, 5, 200, 401, 9, POSE_PLAIN, 0},
        {"not low enough", 0, 0.001, 0, 0, 0, 0, 5, 500, 400, 9, POSE_PLAIN, 0},
        {"edge bit 3 set", 0, 0.0, 0, 0, 0, 1, 8, 0, 431, 13, POSE_PLAIN, 0},
        {"edge bit 3 clear", 0, 0.0, 0, 0, 0, 2, 16, 0, 431, 14, POSE_MIRRORED, 0},
    };
    for (const Case& c : cases) {
        Player p = standing(200.7, c.y, c.vx);
        p.jump_state = c.jump_state;
        p.vy = c.vy;
        p.anim = c.anim;
        p.spin = c.spin;
        p.edge = c.edge;
        CharacterPose pose = playfield_pose(p, c.n, c.scroll);
        EXPECT_EQ(c.frame, pose.frame) << c.what;
        EXPECT_EQ(c.draw, pose.draw) << c.what;
        EXPECT_EQ(c.anim_after, pose.anim) << c.what;
    }
}

// At 200.9, 431.5 the plain pose sits at 186, 380; edge 1 moves the frame 3 right and 1 down, edge
// 2 moves it 12 left and 1 down.
TEST(PlayFieldPose, BalancingFramesSitOnTheSupportingFoot)
{
    struct Case {
        int edge;
        int x, y;
    };
    const Case cases[] = {{1, 189, 381}, {2, 174, 381}, {0, 186, 380}};
    for (const Case& c : cases) {
        Player p = standing(200.9, 431.5, 0.0);
        p.edge = c.edge;
        CharacterPose pose = playfield_pose(p, 0, 0);
        EXPECT_EQ(c.x, pose.x) << "edge " << c.edge;
        EXPECT_EQ(c.y, pose.y) << "edge " << c.edge;
    }
}

// Each row is cursor, length, width. The width is cursor * 116 / length to the nearest pixel (99
// gives 114.84, so 115), held at 116 past the end, and 0 for a zero length.
TEST(PlayFieldReplayBar, GrowsWithTheCursorTo116)
{
    const int cases[][3] = {{0, 100, 0},     {1, 100, 1},     {50, 100, 58}, {99, 100, 115},
                            {100, 100, 116}, {102, 100, 116}, {5, 0, 0},     {64000, 64000, 116}};
    for (const auto& c : cases)
        EXPECT_EQ(c[2], playfield_replay_bar(c[0], c[1])) << c[0] << "/" << c[1];
}

// A game state to draw: a tower with a ground floor, the character standing on it.
class PlayFieldDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        tower_clear(tower);
        tower.rows[0] = Floor{0, 0, 39, 1, 0, 0};
        player = standing(200, 431, 0.001);
        options.eye_candy = 0;
        options.start_floor = 0;
        // Recording hides the replay panel, so only tests that clear this flag see it.
        game.replay.recording = 1;
    }
    void TearDown() override { script_end(game); }
    // Non-zero means the frame asks for palette cycling.
    int draw() { return draw_play_field(back_buffer, game, view); }
    fake_data::Fixture data;
    Game game{};
    PlayView view{};
    Player& player = game.player;
    TowerLayout& tower = game.tower;
    Praise& praise = game.praise;
};

TEST_F(PlayFieldDraw, PaletteCyclingIsAskedByBannerMeterPraiseAndPanel)
{
    struct Case {
        const char* what;
        int banner_y, combo_timer, praise, dead, eye_candy;
        int cycle;
    };
    // The banner asks for cycling only while on screen and with eye_candy other than 2. The meter
    // and the game-over panel ask even at eye_candy 2, and praise at 1.
    const Case cases[] = {
        {"quiet", 480, 0, 0, 0, 0, 0},
        {"banner", 300, 0, 0, 0, 0, 1},
        {"banner, no eye candy", 300, 0, 0, 0, 2, 0},
        {"banner above the top", -100, 0, 0, 0, 0, 0},
        {"meter", 480, 50, 0, 0, 2, 1},
        {"praise", 480, 0, 40, 0, 1, 1},
        {"game over, no eye candy", 480, 0, 0, 100, 2, 1},
    };
    for (const Case& c : cases) {
        view.banner_y = c.banner_y;
        player.combo_timer = c.combo_timer;
        praise.timer = c.praise;
        praise.zoom = 40000;
        player.dead = c.dead;
        options.eye_candy = c.eye_candy;
        EXPECT_EQ(c.cycle, draw() != 0) << c.what;
    }
}

TEST_F(PlayFieldDraw, MeterWinsOverTheLastComboBadgeAndPraiseShows)
{
    player.combo_timer = 30;
    player.combo_floors = 12;
    player.last_combo = 99;
    praise.timer = 40;
    praise.zoom = 65536;
    praise.level = 2;
    options.eye_candy = 1;
    int frames = tick_clock.frames_this_second.load();
    EXPECT_NE(0, draw());
    EXPECT_EQ(frames + 1, tick_clock.frames_this_second.load());
    // The bottom 30 rows of the filling end at y 218; the badge covers its last rows from y 210.
    EXPECT_EQ(21 * 16, count_colour(back_buffer, 31, 189, 46, 209, 100 + gd::COMBO_FILL));
    EXPECT_EQ(0, count_colour(back_buffer, 31, 150, 46, 188, 100 + gd::COMBO_FILL));
    // At full zoom "Some" stretches the 8x8 word to its own size, centred on x 320.
    int word = 100 + gd::PRAISE_FIRST + 2;
    // 64 is the 8x8 word drawn once and nowhere else on screen.
    EXPECT_EQ(64, count_colour(back_buffer, 0, 0, 639, 479, word));
    EXPECT_EQ(word, getpixel(back_buffer, 316, 352));
    // Every praise level shows its own word picture.
    for (int level = 0; level < PRAISE_LEVELS; level++) {
        praise.level = level;
        draw();
        // Word pictures follow one another from PRAISE_FIRST, so each level adds one to the
        // colour.
        EXPECT_EQ(word - 2 + level, getpixel(back_buffer, 316, 352)) << "level " << level;
    }
}

TEST_F(PlayFieldDraw, ReplayPanelBarRunsFromStartToEnd)
{
    game.replay.record = replay_create(100);
    ASSERT_NE(nullptr, game.replay.record);
    game.replay.recording = 0;
    // The 150x40 panel sits 5 pixels in from the bottom-right corner, and the bar 29 rows below
    // its top.
    const int px = 635 - 150, py = 475 - 40, bar_y = py + 10 + 19;
    game.replay.cursor = 0;
    draw();
    EXPECT_EQ(2, count_colour(back_buffer, px, bar_y, 639, bar_y + 1, 41)) << "a dot at the start";
    game.replay.cursor = 100;
    draw();
    // At the end the bar has 117 columns, 0 to 116, of two rows; its last column, px + 126, puts
    // its start at px + 10.
    EXPECT_EQ(2 * 117, count_colour(back_buffer, px, bar_y, 639, bar_y + 1, 41));
    EXPECT_EQ(41, getpixel(back_buffer, px + 126, bar_y));
    // A recorded game shows no panel.
    game.replay.recording = 1;
    draw();
    EXPECT_EQ(0, count_colour(back_buffer, px, py, 634, 474, 100 + gd::REPLAY_PANEL));
}

TEST_F(PlayFieldDraw, RunCycleWrapsWhenFramesAreSkipped)
{
    // Running shows frame 1 + anim - anim_offset; draw may raise anim_offset to keep that below 4,
    // so even anim 31 shows one of frames 1 to 4.
    player.vx = 5.0;
    for (int anim : {0, 3, 4, 7, 31}) {
        player.anim = anim;
        view.anim_offset = 0;
        draw();
        const int shown = player.anim - view.anim_offset;
        EXPECT_LT(shown, 4);
        int frame = 1 + shown;
        EXPECT_EQ(200 + frame, getpixel(back_buffer, 200, 400)) << anim;
    }
}

// Ticks of a game run from the start with RIGHT held, each drawn as the play loop draws it: the
// run cycle shows frames 1 to 4 in turn, moving on in every tenth tick of the second.
TEST_F(PlayFieldDraw, RunCycleAdvancesEveryTenthTick)
{
    script_begin_recording(game, 5, 0);
    player.x = 90.0; // room to run for 60 ticks before the right wall
    std::string frames;
    for (int t = 1; t <= 60; ++t) {
        tick_run(game, script_tick_input(game, INPUT_RIGHT));
        draw();
        // Sampled 30 pixels above the feet, inside the frame; a colour outside 200 to 209 is
        // written as '?'.
        int shown = getpixel(back_buffer, static_cast<int>(player.x), static_cast<int>(player.y) - 30) - 200;
        frames += shown >= 0 && shown <= 9 ? static_cast<char>('0' + shown) : '?';
    }
    // The first tick is not steered: the character still stands (frame 9), then it runs.
    EXPECT_EQ(frames, "9" + std::string(8, '1') + std::string(10, '2') + std::string(10, '3') + std::string(10, '4') +
                          std::string(10, '1') + std::string(10, '2') + "3");
}

TEST_F(PlayFieldDraw, FunModeOverlayNeedsF2AndShowsTheLandingCheck)
{
    game.landing_debug = LandingDebug{1, {100, 300}, {300, 300}, {189, 280}, {189, 310}, {211, 280}, {211, 310}};
    int red = makecol(255, 0, 0), yellow = makecol(255, 255, 0);
    struct Case {
        int fun, f2;
        bool shown;
    };
    // Only fun_mode -1 with F2 held shows the overlay; either one alone shows nothing.
    const Case cases[] = {{0, 1, false}, {-1, 0, false}, {-1, 1, true}};
    for (const Case& c : cases) {
        fun_mode = c.fun;
        key[KEY_F2] = c.f2;
        draw();
        EXPECT_EQ(c.shown, count_colour(back_buffer, 0, 0, 150, 7, 15) > 20) << "FPS line";
        // 201 and 31 are the pixel counts of the red line at y 300 and the yellow foot line, ends
        // included.
        EXPECT_EQ(c.shown, count_colour(back_buffer, 100, 300, 300, 300, red) == 201) << "surface";
        EXPECT_EQ(c.shown, count_colour(back_buffer, 211, 280, 211, 310, yellow) == 31) << "right foot";
        EXPECT_EQ(c.shown, count_colour(back_buffer, 500, 0, 639, 479, 15) > 0) << "floor numbers";
    }
    // Both are globals other tests read, so they are put back.
    fun_mode = 0;
    key[KEY_F2] = 0;
}

} // namespace
