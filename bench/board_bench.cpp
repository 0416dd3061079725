// Speed of the leaderboard's judging without HTTP: fresh bot games decoded, played again, stored in an
// SQLite database and ranked, one after another on one thread.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "board/board_fixture.h"
#include "board/submission.h"
#include "core/playback.h"

namespace {

constexpr int GAMES = 200;

// Finished bot games (those the bot never ends are left out) and their average length in ticks.
const std::vector<Bytes>& games(double* mean_ticks)
{
    static std::vector<Bytes> files;
    static double mean = 0;
    if (files.empty()) {
        int64_t ticks = 0;
        for (unsigned seed = 500000; files.size() < GAMES; seed++) {
            Bytes file = board_bot_game(seed);
            Replay* r = replay_decode(file.data(), file.size());
            const int64_t fall = playback_fall_tick(*r);
            replay_free(r);
            if (fall > 0) {
                ticks += fall;
                files.push_back(std::move(file));
            }
        }
        mean = double(ticks) / GAMES;
    }
    *mean_ticks = mean;
    return files;
}

void BM_JudgeFreshGames(benchmark::State& state)
{
    double mean_ticks = 0;
    const std::vector<Bytes>& files = games(&mean_ticks);
    char dir[] = "/tmp/krestal_board_bench_XXXXXX";
    const std::string path = std::string(mkdtemp(dir)) + "/board.db";
    std::string error;
    std::unique_ptr<BoardDb> db;
    size_t next = GAMES;
    for (auto _ : state) {
        if (next == GAMES) { // every game is new to the database it is judged into
            state.PauseTiming();
            db.reset();
            unlink(path.c_str());
            db = db_open(path, error);
            next = 0;
            state.ResumeTiming();
        }
        const Submission s = submission_judge(*db, files[next++], 0);
        if (s.status != 201)
            state.SkipWithError(s.reason.c_str());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["game_seconds"] = mean_ticks / 50.0;
    db.reset();
    std::system((std::string("rm -rf ") + dir).c_str());
}
BENCHMARK(BM_JudgeFreshGames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
