// Speed of the leaderboard's judging without HTTP: fresh bot games decoded, played again, stored in an
// SQLite database and ranked, one after another on one thread.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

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

// The same judging by one worker and by two at once into one database, as the server's workers judge:
// each thread judges fresh games of its own, so that every one is played again. Submissions judged per
// second (items_per_second, over all threads in real time) grow with the workers up to the cores.
constexpr int GAMES_PER_THREAD = GAMES / 2;

void BM_JudgeFreshGamesOnWorkers(benchmark::State& state)
{
    double mean_ticks = 0;
    const std::vector<Bytes>& files = games(&mean_ticks);
    static std::unique_ptr<BoardDb> db;
    static std::string dir;
    if (state.thread_index() == 0) { // the other threads wait at the loop's start until this is done
        db.reset();
        if (!dir.empty())
            std::system(("rm -rf " + dir).c_str());
        char name[] = "/tmp/krestal_board_bench_XXXXXX";
        dir = mkdtemp(name);
        std::string error;
        db = db_open(dir + "/board.db", error);
    }
    size_t next = size_t(state.thread_index()) * GAMES_PER_THREAD;
    for (auto _ : state) {
        const Submission s = submission_judge(*db, files[next++], 0);
        if (s.status != 201) {
            state.SkipWithError(s.reason.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JudgeFreshGamesOnWorkers)
    ->Threads(1)
    ->Threads(2)
    ->Iterations(GAMES_PER_THREAD)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
