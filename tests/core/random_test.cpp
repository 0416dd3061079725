// The game's own random source and the cue rules: pitch draws, pan, fast-forward pitch, silence.
#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/cue_recorder.h"
#include "core/player.h"
#include "core/tick.h"

namespace {

class CueTest : public ::testing::Test {
protected:
    void SetUp() override {
        cue_recorder_start();
        play_state = PlayState{};
        random_seed(1234);
    }
    void TearDown() override { cue_recorder_stop(); }
};

} // namespace

TEST(Random, SequenceFromKnownSeeds) {
    random_seed(1);
    EXPECT_EQ(random_next(), static_cast<int>(0.4294484665 * 65535));

    random_seed(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(random_next(), 0);

    // 100000 * 1.4294484665 = 142944.84665, folded twice to 11874.84665.
    random_seed(100000);
    int v = random_next();
    EXPECT_NEAR(random_state, 11874.84665, 1e-6);
    EXPECT_EQ(v, static_cast<int>((random_state - std::trunc(random_state)) * 65535));

    random_seed(777);
    for (int i = 0; i < 10000; ++i) {
        int r = random_next();
        ASSERT_GE(r, 0);
        ASSERT_LT(r, RANDOM_RANGE);
    }
}

// The tower's source gives what the C library's rand gave after srand with the same seed: the numbers
// every saved replay was recorded with. Edge seeds (0 counts as 1, the top bit set, the largest), the
// golden games' seeds, and a spread of others, each for a few thousand draws and one for a long run.
TEST(Random, TowerSourceRepeatsTheCLibrarysRand) {
    std::vector<uint32_t> seeds = {0u,         1u,          2u,          127773u,     2147483646u, 2147483647u,
                                   2147483648u, 4294967295u, 518731871u, 1501169514u, 733184381u, 102391u};
    uint32_t lcg = 12345;
    for (int i = 0; i < 200; ++i) seeds.push_back(lcg = lcg * 1664525u + 1013904223u);
    for (uint32_t seed : seeds) {
        TowerRandom r;
        random_tower_seed(r, seed);
        std::srand(seed);
        const int draws = seed == 518731871u ? 2000000 : 3000;
        for (int i = 0; i < draws; ++i) ASSERT_EQ(random_tower_next(r), std::rand()) << "seed " << seed << " draw " << i;
    }
}

TEST_F(CueTest, RandomPitchIsDrawnEvenWhenSilent) {
    for (int audible : {0, 1}) {
        cue_recorder_audible = audible;
        random_seed(1234);
        random_next();
        double after_one_draw = random_state;
        random_seed(1234);
        play_cue(CUE_STEP, true, false);
        EXPECT_EQ(random_state, after_one_draw) << audible;
        random_seed(1234);
        play_cue(CUE_STEP, false, false);
        EXPECT_EQ(random_state, 1234.0) << audible;
    }
    cue_recorder_stop(); // no sound side at all, as in a headless run
    random_seed(1234);
    play_cue(CUE_JUMP_LO, true, true);
    EXPECT_NE(random_state, 1234.0);
    ASSERT_EQ(cue_recorder_heard.size(), 2u); // only the two audible plays
}

TEST_F(CueTest, FrequencyAndPan) {
    struct Case {
        int ff_speed, ff_floor;
        int factor;
    };
    const Case cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}, {3, 1, 4}};
    for (const Case& c : cases) {
        play_state.ff_speed = c.ff_speed;
        play_state.ff_floor = c.ff_floor;
        // Each random pitch is 900 + (the next value mod 400): every draw matches its value, and
        // over many draws the pitches reach both ends of 900..1299.
        int lowest = 1 << 30, highest = 0;
        for (int i = 0; i < 5000; ++i) {
            const double state = random_state;
            const int expected = (900 + random_next() % 400) * c.factor;
            random_state = state;
            cue_recorder_heard.clear();
            play_cue(CUE_JUMP_HI, true, false);
            ASSERT_EQ(cue_recorder_heard.size(), 1u);
            ASSERT_EQ(cue_recorder_heard[0].frequency, expected) << "draw " << i;
            ASSERT_EQ(cue_recorder_heard[0].pan, 128);
            lowest = std::min(lowest, cue_recorder_heard[0].frequency);
            highest = std::max(highest, cue_recorder_heard[0].frequency);
        }
        EXPECT_EQ(lowest, 900 * c.factor);
        EXPECT_EQ(highest, 1299 * c.factor);
        cue_recorder_heard.clear();
        play_cue(CUE_AIGHT, false, false);
        EXPECT_EQ(cue_recorder_heard[0].frequency, 1000 * c.factor);
    }
    play_state = PlayState{};
    const struct {
        double x;
        int pan;
    } pans[] = {{85.0, 57}, {320.0, 128}, {555.0, 198}};
    for (const auto& p : pans) {
        cue_recorder_heard.clear();
        player.x = p.x;
        last_pan = -1;
        play_cue(CUE_DEATH, false, true);
        EXPECT_EQ(cue_recorder_heard[0].pan, p.pan) << p.x;
        EXPECT_EQ(last_pan, p.pan);
    }
    last_pan = -1;
    cue_recorder_audible = 0;
    play_cue(CUE_DEATH, false, true);
    EXPECT_EQ(last_pan, -1); // a silent cue pans nothing
}
