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
Recording record_game(unsigned srand_seed, int max_ticks) {
    ScriptResult r = script_play_bot_game(srand_seed, srand_seed * 77, max_ticks);
    Recording rec;
    rec.steps = replay_cursor + 2;
    rec.record = script_copy_replay(*current_replay, rec.steps);
    rec.ticks = r.ticks;
    return rec;
}

// Plays `rec` back from a fresh setup for its recorded number of ticks; returns the ticks run.
int play_back(const Recording& rec) {
    script_begin_playback(script_copy_replay(*rec.record, rec.steps));
    Controls controls{};
    for (int t = 0; t < rec.ticks; ++t) tick_run(controls, script_tick_input(0));
    return rec.ticks;
}

// A bot game that climbs 100 floors through three hurry-ups and falls (about 4800 ticks).
void BM_TicksOfARecordedGame(benchmark::State& state) {
    static const Recording rec = record_game(32, 200000);
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += play_back(rec);
        benchmark::DoNotOptimize(player.floor);
    }
    state.SetItemsProcessed(ticks);
    state.counters["ticks_per_game"] = rec.ticks;
}
BENCHMARK(BM_TicksOfARecordedGame)->Unit(benchmark::kMillisecond);

// 60000 ticks (20 minutes at 50 per second) of a game that never dies: the bot runs and jumps all the
// time without getting the tower to move, about 50000 runs of input.
void BM_TwentyMinuteRecording(benchmark::State& state) {
    static const Recording rec = record_game(9, 60000);
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += play_back(rec);
        benchmark::DoNotOptimize(player.x);
    }
    state.SetItemsProcessed(ticks);
    state.counters["runs"] = rec.steps;
}
BENCHMARK(BM_TwentyMinuteRecording)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
