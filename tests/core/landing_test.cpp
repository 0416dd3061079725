// The swept landing check: crossings, landing position, rising through, edges and losing support.
#include "core/landing.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/cue_recorder.h"
#include "core/game.h"

namespace {

// One 6-column platform (columns 10..16: x 158..273) in slot 2, whose surface is y 432 at scroll 0.
class LandingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tower_clear(t);
        // Columns 10..16 give the extent 158..273 that every case below measures the feet against.
        t.rows[2] = Floor{0, 10, 16, 6, 0, 0};
        p = Player{};
        // Recording the cues lets each landing check that it played exactly one step sound.
        cue_recorder_start(game);
    }
    Game game{};
    TowerLayout& t = game.tower;
    Player& p = game.player;
};

} // namespace

// Worked case: the segment from 189,438 to 179,425 reaches y 432 after 6/13 of its length, at x
// 189 - 10*6/13 = 184.38, which rounds to 184.
TEST(Landing, SegmentsCross)
{
    struct Case {
        ScreenPoint a1, a2, b1, b2;
        bool cross;
        ScreenPoint at;
    };
    const Case cases[] = {
        {{0, 10}, {100, 10}, {50, 0}, {50, 20}, true, {50, 10}},
        {{0, 10}, {100, 10}, {50, 10}, {50, 20}, true, {50, 10}}, // an end on the line counts
        {{0, 10}, {100, 10}, {50, 11}, {50, 20}, false, {0, 0}},
        {{0, 10}, {100, 10}, {101, 0}, {101, 20}, false, {0, 0}},
        {{0, 10}, {100, 10}, {0, 5}, {100, 5}, false, {0, 0}},              // parallel
        {{0, 10}, {100, 10}, {100, 0}, {100, 10}, true, {100, 10}},         // corner to corner
        {{158, 432}, {273, 432}, {189, 438}, {179, 425}, true, {184, 432}}, // 184.38 rounds down
        {{0, 0}, {3, 0}, {0, 1}, {1, -1}, true, {1, 0}},                    // 0.5 rounds up
    };
    for (const Case& c : cases) {
        ScreenPoint at{0, 0};
        // The message names the case by its second segment's start, since that differs between the
        // cases.
        EXPECT_EQ(segments_cross(c.a1, c.a2, c.b1, c.b2, at), c.cross) << c.b1.x << "," << c.b1.y;
        // Where the segments do not cross, the test makes no claim about what `at` holds.
        if (c.cross) {
            EXPECT_EQ(at.x, c.at.x) << c.b1.x << "," << c.b1.y;
            EXPECT_EQ(at.y, c.at.y);
        }
    }
}

// The feet are swept from the previous integer position to the present one, and the landing takes
// x from the point where a foot met the surface. In the second case that point is 184, so x
// becomes 184 + 11 = 195 for the left foot.
TEST_F(LandingTest, FallingFeetLandWhereTheyMetTheSurface)
{
    struct Case {
        double x, y; // now
        int prev_x, prev_y;
        double landed_x;
    };
    const Case cases[] = {
        {200.0, 437.0, 200, 425, 200.0},                                  // straight down 12 pixels
        {200.5, 437.9, 190, 425, 195.0},                                  // left foot met the surface at 184
        {270.0, 440.0, 270, 428, 270.0}, {282.0, 437.0, 282, 425, 282.0}, // only the left foot over the platform
        {150.0, 437.0, 150, 425, 150.0},                                  // only the right foot
    };
    for (const Case& c : cases) {
        // Both falling states, 2 and 3, must land the same way.
        for (int state : {2, 3}) {
            p.x = c.x;
            p.y = c.y;
            p.vy = 12.2;
            p.jump_state = state;
            p.spin = 1;
            cue_recorder_heard.clear();
            land_check(game, c.prev_x, c.prev_y);
            EXPECT_EQ(p.jump_state, 0) << c.x;
            // 431 is one pixel above the surface at 432.
            EXPECT_EQ(p.y, 431.0) << c.x;
            EXPECT_EQ(p.x, c.landed_x) << c.x;
            EXPECT_EQ(p.vy, 0.0);
            EXPECT_EQ(p.spin, 0);
            ASSERT_EQ(cue_recorder_heard.size(), 1u);
            EXPECT_EQ(cue_recorder_heard[0].cue, CUE_STEP);
        }
    }
    // The debug record keeps the platform extent seen by the last check.
    EXPECT_TRUE(game.landing_debug.has_platform);
    EXPECT_EQ(game.landing_debug.surface_from.x, 158);
    EXPECT_EQ(game.landing_debug.surface_to.x, 273);
    EXPECT_EQ(game.landing_debug.surface_to.y, 432);
}

// Rising from 437 to 425 crosses the surface at 432 upward and is ignored. Falling from 420 to 433
// crosses it downward and lands.
TEST_F(LandingTest, RisingThroughIsNotCaughtButFallingBackIs)
{
    p.x = 200.0;
    p.y = 425.0;
    p.vy = -12.0;
    p.jump_state = 1;
    land_check(game, 200, 437);
    EXPECT_EQ(p.jump_state, 1);
    EXPECT_EQ(p.y, 425.0);
    EXPECT_TRUE(cue_recorder_heard.empty());
    p.jump_state = 2;
    p.y = 433.0;
    land_check(game, 200, 420);
    EXPECT_EQ(p.jump_state, 0);
    EXPECT_EQ(p.y, 431.0);
}

// Worked edges: at x 263 the right foot is at 274, past 273, so edge is 1. At 285 the left foot is
// at 274, so both feet are off and the character falls into state 3. At 147 only the right foot,
// at 158, is on the platform, so edge is 2. At 146 that foot is at 157 and the character falls.
TEST_F(LandingTest, StandingOnTheEnds)
{
    struct Case {
        double x;
        int edge;
        int state;
        int left = 10, right = 16; // the platform's columns
    };
    // Extent 158..273: the left foot is x - 11, the right foot x + 11. A full-width floor cannot be
    // walked off, even against the walls.
    const Case cases[] = {
        {200.0, 0, 0}, {262.0, 0, 0}, {263.0, 1, 0},       {284.0, 1, 0},        {285.0, 0, 3},
        {147.0, 2, 0}, {146.0, 0, 3}, {85.0, 0, 0, 0, 40}, {555.0, 0, 0, 0, 40},
    };
    for (const Case& c : cases) {
        // The slot is rewritten on each pass so the full-width cases get their own columns.
        t.rows[2] = Floor{0, c.left, c.right, 6, 0, 0};
        p.x = c.x;
        p.y = 431.0;
        p.jump_state = 0;
        p.edge = 1;
        // The previous position equals the present one, so nothing is swept and only support is
        // tested.
        land_check(game, static_cast<int>(c.x), 431);
        EXPECT_EQ(p.jump_state, c.state) << c.x;
        EXPECT_EQ(p.edge, c.edge) << c.x;
    }
}

// The surface at 432 is far from the sweep 290..300, so nothing is found. Every non-rising state
// drops to 3 and keeps its edge, while a rising jump stays at 1.
TEST_F(LandingTest, NoPlatformNearKeepsTheEdgeAndDrops)
{
    for (int state : {0, 2, 3}) {
        p.x = 200.0;
        p.y = 300.0;
        p.jump_state = state;
        p.edge = 2;
        land_check(game, 200, 290);
        EXPECT_EQ(p.jump_state, 3);
        EXPECT_EQ(p.edge, 2);
        EXPECT_FALSE(game.landing_debug.has_platform);
    }
    p.jump_state = 1;
    land_check(game, 200, 290);
    EXPECT_EQ(p.jump_state, 1);
}
