// The replay check as values: every check plays a game of its own, so checks run on several threads at
// once. Core only, so that the ThreadSanitizer build runs it without the rest of the game.
#include "core/replay_check.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/core_script.h"
#include "support/golden.h"

namespace {

// A golden game kept as text under tests/replays/, as a record; the mock header lies by `brag` points.
Replay* golden(const char* name, int brag = 0)
{
    ScriptGolden g{};
    EXPECT_TRUE(script_read_golden(golden_replay_path(name), g)) << name;
    Replay* r = script_golden_replay(g);
    if (r)
        r->score += brag;
    return r;
}

// Different replays checked on several threads at once, each several times over so that the games
// overlap, give every thread the result of its replay alone, a replay whose header brags among them.
TEST(ReplayCheck, ChecksFromSeveralThreadsAgreeWithOneAlone)
{
    std::vector<Replay*> replays = {golden("bot_climb_100.txt"), golden("bot_rejump.txt"),
                                    golden("bot_climb_100.txt", 100)};
    for (Replay* r : replays)
        ASSERT_NE(r, nullptr);
    std::vector<ReplayCheck> alone;
    for (Replay* r : replays)
        alone.push_back(replay_check(*r));
    ASSERT_EQ(alone[0].verdict, REPLAY_MATCHES);
    ASSERT_EQ(alone[1].verdict, REPLAY_MATCHES);
    ASSERT_EQ(alone[2].verdict, REPLAY_DIFFERS);
    constexpr int THREADS = 6, ROUNDS = 3;
    std::vector<std::vector<ReplayCheck>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; i++)
        threads.emplace_back([&, i] {
            for (int round = 0; round < ROUNDS; round++)
                seen[size_t(i)].push_back(replay_check(*replays[size_t(i) % replays.size()]));
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < THREADS; i++)
        for (const ReplayCheck& c : seen[size_t(i)]) {
            const ReplayCheck& want = alone[size_t(i) % replays.size()];
            EXPECT_EQ(c.verdict, want.verdict) << i;
            EXPECT_EQ(c.score, want.score) << i;
            EXPECT_EQ(c.floor, want.floor) << i;
            EXPECT_EQ(c.combo, want.combo) << i;
            EXPECT_EQ(c.ticks, want.ticks) << i;
            EXPECT_EQ(c.fall_tick, want.fall_tick) << i;
        }
    for (Replay* r : replays)
        replay_free(r);
}

} // namespace
