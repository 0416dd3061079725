// Checking replays by playing them again: a twenty-minute game verified against its header.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/core/core_script.h"
#include "core/replay_check.h"
#include "core/scoring.h"
#include "persist/replay_file.h"

namespace {

// A recorded game of twenty minutes that ends in a fall: the character paces the ground floor for
// 56000 ticks, turning every 20, then a climbing bot takes over and climbs 90 floors before it falls.
Replay* twenty_minute_game()
{
    static Game g{};
    script_begin_recording(g, 32, 0);
    ScriptBot climber{32 * 77};
    const Player& player = g.player;
    constexpr int PACING_TICKS = 56000, TURN_TICKS = 20, MOST_TICKS = 80000;
    for (int t = 0; player.dead < 300 && t < MOST_TICKS; t++) {
        const InputBits pace = (t / TURN_TICKS) % 2 ? INPUT_LEFT : INPUT_RIGHT;
        tick_run(g, script_tick_input(g, t < PACING_TICKS ? pace : script_bot_input(g, climber)));
    }
    Replay* game = script_copy_replay(*g.replay.record, g.replay.cursor + 2);
    game->score = score_shown(player);
    game->floor = player.floor;
    game->combo = player.best_combo;
    script_end(g);
    return game;
}

void BM_VerifyTwentyMinuteReplay(benchmark::State& state)
{
    static Replay* const game = twenty_minute_game();
    ReplayCheck c{};
    for (auto _ : state) {
        c = replay_check(*game);
        benchmark::DoNotOptimize(c.score);
    }
    state.counters["ticks"] = double(c.ticks);
    state.counters["minutes"] = double(c.ticks) / 50 / 60;
    state.counters["runs"] = game->step_count;
    state.counters["matches"] = c.verdict == REPLAY_MATCHES;
    state.SetItemsProcessed(state.iterations() * c.ticks);
}
BENCHMARK(BM_VerifyTwentyMinuteReplay)->Unit(benchmark::kMillisecond);

// The golden games verified on one thread and on two at once, each check a game of its own: with as
// many threads as cores, games verified per second (items_per_second, counted over all threads in
// real time) grow with the threads.
void BM_VerifyGoldenGamesOnThreads(benchmark::State& state)
{
    static const std::vector<Replay*> games = [] {
        std::vector<Replay*> loaded;
        for (const char* name : {"bot_climb_100.krp", "bot_rejump.krp", "golden_game.krp"})
            loaded.push_back(replay_load((std::string(KRESTAL_SOURCE_DIR) + "/tests/replays/" + name).c_str()));
        return loaded;
    }();
    size_t next = size_t(state.thread_index());
    int matched = 0;
    for (auto _ : state) {
        const Replay* game = games[next++ % games.size()];
        if (!game) {
            state.SkipWithError("a golden replay cannot be read");
            break;
        }
        matched += replay_check(*game).verdict == REPLAY_MATCHES;
    }
    state.SetItemsProcessed(state.iterations());
    if (matched != state.iterations())
        state.SkipWithError("a golden replay no longer matches");
}
BENCHMARK(BM_VerifyGoldenGamesOnThreads)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
