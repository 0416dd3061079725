// Mixing the sound of a whole game: the golden game's cues over its music, tick by tick, as a video
// render takes them.
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/sound_cues.h"
#include "core/playback.h"
#include "game/replay_render.h"
#include "game/setup.h"
#include "media/sound_track.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "platform/log.h"

namespace {

// A cue the game raised, with the tick it was raised in.
struct Raised {
    int64_t tick;
    Cue cue;
    int frequency;
    int pan;
};

struct Listener {
    int64_t tick = 0;
    std::vector<Raised> raised;
};

int raised_audible(void*, Cue cue) { return sound_cues_sample(cue) != nullptr; }
void raised_play(void* context, Cue cue, int frequency, int pan)
{
    auto& l = *static_cast<Listener*>(context);
    l.raised.push_back(Raised{l.tick, cue, frequency, pan});
}

// The cues of the game as a render plays it, the greeting first.
std::vector<Raised> cues_raised(Game& game, int64_t last)
{
    Listener l;
    game.cues = CueHooks{&l, raised_audible, raised_play, nullptr};
    tick_begin_game(game, 0);
    cue_play(game, CUE_GREETING, false, false);
    for (l.tick = 1; l.tick <= last; l.tick++)
        tick_run(game, playback_tick_input(game, options.eye_candy));
    return l.raised;
}

// The whole track of a game: every tick's cues, one tick mixed and taken at a time.
void mix_game(const std::vector<Raised>& raised, int64_t ticks)
{
    SoundTrack track(options.sound_volume, options.music_volume, false);
    const CueHooks h = track.hooks();
    track.music_start();
    float taken[2 * SOUND_TRACK_TICK_FRAMES];
    std::size_t next = 0;
    for (int64_t t = 0; t < ticks; t++) {
        for (; next < raised.size() && raised[next].tick == t; next++)
            h.play(h.context, raised[next].cue, raised[next].frequency, raised[next].pan);
        track.mix_tick();
        track.take(taken, SOUND_TRACK_TICK_FRAMES);
        benchmark::DoNotOptimize(taken[0]);
    }
}

void BM_MixGoldenGame(benchmark::State& state)
{
    log_to_file = 0;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    const char* problem = nullptr;
    if (chdir(KRESTAL_GAME_DIR) != 0 || !replay_render_open(nullptr, &problem)) {
        state.SkipWithError("no game folder");
        return;
    }
    const std::unique_ptr<SoundTrack> bank = sound_track_open(options.sound_volume, options.music_volume, &problem);
    Replay* golden = replay_load((std::string(KRESTAL_SOURCE_DIR) + "/tests/replays/golden_game.krp").c_str());
    auto pb = std::make_unique<Playback>();
    if (!bank || !golden || !playback_begin(*pb, *golden)) {
        state.SkipWithError("the golden game or the sound bank cannot be loaded");
        return;
    }
    const int64_t last = replay_render_last_tick(*golden);
    const int64_t ticks = last + REPLAY_RENDER_HOLD_TICKS;
    watch_game([&] { return setup_game_scenery(pb->game); },
               [&] {
                   const std::vector<Raised> raised = cues_raised(pb->game, last);
                   for (auto _ : state)
                       mix_game(raised, ticks);
                   state.counters["cues"] = double(raised.size());
               });
    state.counters["game_seconds"] = double(ticks) / PLAYBACK_TICKS_PER_SECOND;
    state.SetItemsProcessed(state.iterations() * ticks);
    playback_end(*pb);
    replay_free(golden);
    replay_render_close();
}
BENCHMARK(BM_MixGoldenGame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
