// The cue rules: pitch draws from the game's decorative source even in silence, pitch and pan.
#include "core/cue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/cue_recorder.h"
#include "core/game.h"

namespace {

class CueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cue_recorder_start(game);
        random_seed(game.sparkle, 1234);
    }
    Game game{};
    Player& player = game.player;
};

} // namespace

TEST_F(CueTest, RandomPitchIsDrawnEvenWhenSilent)
{
    for (int audible : {0, 1}) {
        cue_recorder_audible = audible;
        random_seed(game.sparkle, 1234);
        random_next(game.sparkle);
        double after_one_draw = game.sparkle.state;
        random_seed(game.sparkle, 1234);
        cue_play(game, CUE_STEP, true, false);
        EXPECT_EQ(game.sparkle.state, after_one_draw) << audible;
        random_seed(game.sparkle, 1234);
        cue_play(game, CUE_STEP, false, false);
        EXPECT_EQ(game.sparkle.state, 1234.0) << audible;
    }
    cue_recorder_stop(game); // no sound side at all, as in a headless run
    random_seed(game.sparkle, 1234);
    cue_play(game, CUE_JUMP_LO, true, true);
    EXPECT_NE(game.sparkle.state, 1234.0);
    ASSERT_EQ(cue_recorder_heard.size(), 2u); // only the two audible plays
}

TEST_F(CueTest, FrequencyAndPan)
{
    // Each random pitch is 900 + (the next value mod 400): every draw matches its value, and
    // over many draws the pitches reach both ends of 900..1299.
    int lowest = 1 << 30, highest = 0;
    for (int i = 0; i < 5000; ++i) {
        const double state = game.sparkle.state;
        const int expected = 900 + random_next(game.sparkle) % 400;
        game.sparkle.state = state;
        cue_recorder_heard.clear();
        cue_play(game, CUE_JUMP_HI, true, false);
        ASSERT_EQ(cue_recorder_heard.size(), 1u);
        ASSERT_EQ(cue_recorder_heard[0].frequency, expected) << "draw " << i;
        ASSERT_EQ(cue_recorder_heard[0].pan, 128);
        lowest = std::min(lowest, cue_recorder_heard[0].frequency);
        highest = std::max(highest, cue_recorder_heard[0].frequency);
    }
    EXPECT_EQ(lowest, 900);
    EXPECT_EQ(highest, 1299);
    cue_recorder_heard.clear();
    cue_play(game, CUE_AIGHT, false, false);
    EXPECT_EQ(cue_recorder_heard[0].frequency, 1000);
    const struct {
        double x;
        int pan;
    } pans[] = {{85.0, 57}, {320.0, 128}, {555.0, 198}};
    for (const auto& p : pans) {
        cue_recorder_heard.clear();
        player.x = p.x;
        game.last_pan = -1;
        cue_play(game, CUE_DEATH, false, true);
        EXPECT_EQ(cue_recorder_heard[0].pan, p.pan) << p.x;
        EXPECT_EQ(game.last_pan, p.pan);
    }
    game.last_pan = -1;
    cue_recorder_audible = 0;
    cue_play(game, CUE_DEATH, false, true);
    EXPECT_EQ(game.last_pan, -1); // a silent cue pans nothing
}
