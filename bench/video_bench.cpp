// A minute of play as a video: the bot's ReJump game cut to its first 3000 ticks (then its last frame
// held three seconds), drawn at 640x480, its sound mixed, and encoded on one thread at the defaults.
// Reported: the file's size and the process's CPU seconds for drawing, mixing and encoding together.
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/playback.h"
#include "game/replay_video.h"
#include "persist/replay_file.h"
#include "platform/log.h"

namespace {

constexpr int64_t GAME_TICKS = 60 * PLAYBACK_TICKS_PER_SECOND;

double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The recording's runs cut where the game would pass GAME_TICKS: no end marker, so the render stops
// at the last tick they steer.
Replay* minute_of_play()
{
    Replay* r = replay_load((std::string(KRESTAL_SOURCE_DIR) + "/tests/replays/bot_rejump.krp").c_str());
    if (!r)
        return nullptr;
    int32_t runs = 0;
    while (runs < playback_end_marker(*r) && playback_span(*r, runs + 1) <= GAME_TICKS)
        runs++;
    r->step_count = runs;
    return r;
}

void BM_VideoOfAMinute(benchmark::State& state)
{
    log_to_file = 0;
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    const char* problem = nullptr;
    Replay* replay = minute_of_play();
    if (!replay || chdir(KRESTAL_GAME_DIR) != 0 || !replay_render_open(nullptr, &problem)) {
        state.SkipWithError("no game folder or no bot game");
        return;
    }
    const VideoKind kind = state.range(0) ? VIDEO_WEBM : VIDEO_MP4;
    const std::string path =
        std::string("/tmp/krestal_video_bench_") + std::to_string(getpid()) + (kind == VIDEO_WEBM ? ".webm" : ".mp4");
    ReplayVideoArgs args;
    args.video.kind = kind;
    args.video.threads = 1;
    args.video.scale = 1;
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        std::string why;
        const double before = cpu_seconds();
        if (replay_video_write(*replay, args, path.c_str(), &frames, &why) != REPLAY_RENDER_DONE)
            state.SkipWithError(why.c_str());
        cpu += cpu_seconds() - before;
    }
    const VideoSettings used = video_file_defaults(args.video);
    state.counters["frames"] = double(frames);
    state.counters["cpu_s"] = cpu / double(state.iterations());
    struct stat written {};
    stat(path.c_str(), &written);
    state.counters["MB"] = double(written.st_size) / 1e6;
    state.counters["quality"] = used.quality;
    state.counters["speed"] = used.speed;
    std::remove(path.c_str());
    replay_free(replay);
    replay_render_close();
}
BENCHMARK(BM_VideoOfAMinute)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
