// Speed of the game core: ticks per second on a recorded game, and a 20-minute recording re-simulated.
#include <benchmark/benchmark.h>

#include "../tests/core/core_script.h"

namespace {

struct Recording {
    Replay* record = nullptr;
    int32_t steps = 0;
    int ticks = 0;
};

// Records a bot game of at most max_ticks ticks and keeps its saved steps.
Recording record_game(unsigned srand_seed, int max_ticks)
{
    Game game{};
    ScriptResult r = script_play_bot_game(game, srand_seed, srand_seed * 77, max_ticks);
    Recording rec;
    rec.steps = game.replay.cursor + 2;
    rec.record = script_copy_replay(*game.replay.record, rec.steps);
    rec.ticks = r.ticks;
    script_end(game);
    return rec;
}

// Plays `rec` back from a fresh setup for its recorded number of ticks; returns the ticks run.
int play_back(Game& game, const Recording& rec)
{
    script_begin_playback(game, script_copy_replay(*rec.record, rec.steps));
    for (int t = 0; t < rec.ticks; ++t)
        tick_run(game, script_tick_input(game, 0));
    return rec.ticks;
}

// A bot game that climbs 100 floors through three hurry-ups and falls (about 4800 ticks).
void BM_TicksOfARecordedGame(benchmark::State& state)
{
    static const Recording rec = record_game(32, 200000);
    Game game{};
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += play_back(game, rec);
        benchmark::DoNotOptimize(game.player.floor);
    }
    script_end(game);
    state.SetItemsProcessed(ticks);
    state.counters["ticks_per_game"] = rec.ticks;
}
BENCHMARK(BM_TicksOfARecordedGame)->Unit(benchmark::kMillisecond);

// 60000 ticks (20 minutes at 50 per second) of a game that never dies: the bot runs and jumps all the
// time without getting the tower to move, about 50000 runs of input.
void BM_TwentyMinuteRecording(benchmark::State& state)
{
    static const Recording rec = record_game(9, 60000);
    Game game{};
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += play_back(game, rec);
        benchmark::DoNotOptimize(game.player.x);
    }
    script_end(game);
    state.SetItemsProcessed(ticks);
    state.counters["runs"] = rec.steps;
}
BENCHMARK(BM_TwentyMinuteRecording)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
