// The game's random sources: the decorative one's sequence and the tower's, which repeats the C library's rand.
#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

TEST(Random, SequenceFromKnownSeeds)
{
    DecorRandom r{};
    random_seed(r, 1);
    EXPECT_EQ(random_next(r), static_cast<int>(0.4294484665 * 65535));

    random_seed(r, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(random_next(r), 0);

    // 100000 * 1.4294484665 = 142944.84665, folded twice to 11874.84665.
    random_seed(r, 100000);
    int v = random_next(r);
    EXPECT_NEAR(r.state, 11874.84665, 1e-6);
    EXPECT_EQ(v, static_cast<int>((r.state - std::trunc(r.state)) * 65535));

    random_seed(r, 777);
    for (int i = 0; i < 10000; ++i) {
        int next = random_next(r);
        ASSERT_GE(next, 0);
        ASSERT_LT(next, RANDOM_RANGE);
    }
}

// The tower's source gives what the C library's rand gave after srand with the same seed: the numbers
// every saved replay was recorded with. Edge seeds (0 counts as 1, the top bit set, the largest), the
// golden games' seeds, and a spread of others, each for a few thousand draws and one for a long run.
TEST(Random, TowerSourceRepeatsTheCLibrarysRand)
{
    std::vector<uint32_t> seeds = {0u,          1u,          2u,         127773u,     2147483646u, 2147483647u,
                                   2147483648u, 4294967295u, 518731871u, 1501169514u, 733184381u,  102391u};
    uint32_t lcg = 12345;
    for (int i = 0; i < 200; ++i)
        seeds.push_back(lcg = lcg * 1664525u + 1013904223u);
    for (uint32_t seed : seeds) {
        TowerRandom t;
        random_tower_seed(t, seed);
        std::srand(seed);
        const int draws = seed == 518731871u ? 2000000 : 3000;
        for (int i = 0; i < draws; ++i)
            ASSERT_EQ(random_tower_next(t), std::rand()) << "seed " << seed << " draw " << i;
    }
}
