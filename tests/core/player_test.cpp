// Player physics: running, jumps and their sounds, the walls, gravity and the jump latch.
#include "core/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/cue_recorder.h"
#include "core/game.h"
#include "core/replay.h"

namespace {

// A recorded game past its first tick, with no record to write to: the bits steer directly.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.replay = ReplayRun{nullptr, 1, 0, 1, 0};
        player_reset(p);
        p.x = 200.0;
        p.y = 431.0;
        p.jump_latch = 0;
        cue_recorder_start(game);
    }
    // One tick of input and movement; the landing is not part of these tests.
    void tick(InputBits bits)
    {
        player_input(game, bits);
        player_move(p);
    }
    Game game{};
    Player& p = game.player;
};

} // namespace

TEST_F(PlayerTest, ResetKeepsPositionAndArmsTheLatch)
{
    p.x = 123.0;
    p.y = 45.0;
    p.vx = 3.0;
    p.dead = 99;
    p.floor = 7;
    player_reset(p);
    EXPECT_EQ(p.x, 123.0);
    EXPECT_EQ(p.y, 45.0);
    EXPECT_EQ(p.vx, 0.0);
    EXPECT_EQ(p.dead, 0);
    EXPECT_EQ(p.floor, 0);
    EXPECT_EQ(p.jump_latch, 1);
}

TEST_F(PlayerTest, RunningReachesTheLimitAndJumpsSpinning)
{
    for (int t = 1; t <= 40; ++t) {
        tick(INPUT_RIGHT);
        ASSERT_NEAR(p.vx, 0.3 * t, 1e-9) << t;
    }
    tick(INPUT_RIGHT);
    EXPECT_EQ(p.vx, 12.2);
    tick(INPUT_RIGHT);
    EXPECT_EQ(p.vx, 12.2);
    player_input(game, INPUT_RIGHT | INPUT_JUMP);
    EXPECT_NEAR(p.vy, -25.0, 1e-9);
    EXPECT_EQ(p.spin, 1);
    EXPECT_EQ(p.jump_state, 1);
    ASSERT_EQ(cue_recorder_heard.size(), 1u);
    EXPECT_EQ(cue_recorder_heard[0].cue, CUE_JUMP_HI);
}

TEST_F(PlayerTest, JumpFromRestRisesThenFalls)
{
    player_input(game, INPUT_JUMP);
    EXPECT_EQ(p.vy, -12.2);
    EXPECT_EQ(p.spin, 0);
    ASSERT_EQ(cue_recorder_heard.size(), 1u);
    EXPECT_EQ(cue_recorder_heard[0].cue, CUE_JUMP_LO);
    player_move(p);
    EXPECT_NEAR(p.y, 431.0 - 12.2, 1e-9);
    EXPECT_NEAR(p.vy, -11.4, 1e-9); // gravity already in the take-off tick
    for (int t = 1; t <= 14; ++t) {
        tick(0);
        ASSERT_EQ(p.jump_state, 1) << t;
    }
    tick(0);
    EXPECT_EQ(p.jump_state, 2);
    EXPECT_NEAR(p.vy, 0.6, 1e-9);
}

TEST_F(PlayerTest, TakeOffSpeedPicksSpinAndSound)
{
    struct Case {
        double vx;
        double vy;
        int spin;
        Cue cue;
    };
    const Case cases[] = {
        {0.0, -12.2, 0, CUE_JUMP_LO},   {-7.5, -15.0, 0, CUE_JUMP_LO}, {7.6, -15.2, 0, CUE_JUMP_MED},
        {11.0, -22.0, 0, CUE_JUMP_MED}, {11.1, -22.2, 1, CUE_JUMP_HI}, {-12.5, -25.0, 1, CUE_JUMP_HI},
    };
    for (const Case& c : cases) {
        p.jump_state = 0;
        p.vx = c.vx;
        p.spin_angle = 77;
        cue_recorder_heard.clear();
        ASSERT_TRUE(player_jump(p));
        play_jump_sound(game);
        EXPECT_NEAR(p.vy, c.vy, 1e-9) << c.vx;
        EXPECT_EQ(p.spin, c.spin) << c.vx;
        EXPECT_EQ(p.spin_angle, 0);
        EXPECT_EQ(cue_recorder_heard[0].cue, c.cue) << c.vx;
        p.spin = 0;
    }
    EXPECT_FALSE(player_jump(p)); // airborne
}

TEST_F(PlayerTest, WallsFrictionAndTheLowestY)
{
    struct Wall {
        double x, vx;
        double x_after, vx_after;
    };
    const Wall walls[] = {{550.0, 12.2, 555.0, -10.98}, {90.0, -12.2, 85.0, 10.98}};
    for (const Wall& w : walls) {
        p.x = w.x;
        p.vx = w.vx;
        player_move(p);
        EXPECT_EQ(p.x, w.x_after);
        EXPECT_NEAR(p.vx, w.vx_after, 1e-12);
    }

    p.vx = 1.0;
    for (int t = 0; t < 100; ++t)
        player_input(game, 0);
    EXPECT_GT(p.vx, 0.0); // no dead zone
    EXPECT_NEAR(p.vx, std::pow(0.9, 100), 1e-15);

    p.vx = 4.0;
    player_input(game, INPUT_LEFT | INPUT_RIGHT); // left wins, turning damps
    EXPECT_NEAR(p.vx, 4.0 * 0.7 - 0.3, 1e-12);

    p.jump_state = 3;
    p.y = 990.0;
    p.vy = 12.2;
    player_move(p);
    EXPECT_EQ(p.y, 1000.0);
    player_move(p);
    EXPECT_EQ(p.y, 1000.0);
    EXPECT_NEAR(p.vy, 12.2 + 0.8, 1e-12); // stored above the limit, clamped before the next move
}

TEST_F(PlayerTest, JumpLatchWithAndWithoutReJump)
{
    struct Step {
        InputBits bits;
        bool land_first; // the character is standing again before this tick
        bool jumps;
    };
    // Jump held from before the game, released, pressed, held through a landing, pressed again.
    const std::vector<Step> off = {{INPUT_JUMP, true, false}, {INPUT_JUMP, true, false}, {0, true, false},
                                   {INPUT_JUMP, true, true},  {INPUT_JUMP, true, false}, {0, true, false},
                                   {INPUT_JUMP, true, true}};
    // Held from before the game, held in the air, held through a landing, released.
    const std::vector<Step> on = {
        {INPUT_JUMP, true, true}, {INPUT_JUMP, false, false}, {INPUT_JUMP, true, true}, {0, true, false}};
    for (int rejump : {0, 1}) {
        game.replay.rejump = rejump;
        player_reset(p);
        for (const Step& s : rejump ? on : off) {
            if (s.land_first)
                p.jump_state = 0;
            int before = p.jump_state;
            player_input(game, s.bits);
            EXPECT_EQ(before == 0 && p.jump_state == 1, s.jumps) << "rejump " << rejump;
        }
    }
}

TEST_F(PlayerTest, FirstTickAndTheDeadDoNotSteer)
{
    game.replay.tick = 0; // the game's first tick
    p.jump_latch = 1;
    player_input(game, INPUT_RIGHT | INPUT_JUMP);
    EXPECT_EQ(game.input, INPUT_RIGHT | INPUT_JUMP); // the loop still sees the keys
    EXPECT_EQ(p.vx, 0.0);
    EXPECT_EQ(p.jump_state, 0);
    EXPECT_EQ(p.jump_latch, 1); // a jump held from the menu stays latched

    p.dead = 9;
    p.vx = 2.0;
    player_input(game, INPUT_RIGHT | INPUT_JUMP);
    EXPECT_NEAR(p.vx, 1.8, 1e-12);
    EXPECT_EQ(p.jump_state, 0);
}
