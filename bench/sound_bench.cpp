// Loading the game's sound bank from the built data set: every one of its Ogg Vorbis sounds decoded.
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "content/sound_bank.h"
#include "platform/gamedata.h"

namespace {

void BM_SoundBankLoad(benchmark::State& state)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    prepare_marker_file_name();
    build_secrets();
    if (chdir(KRESTAL_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    for (auto _ : state) {
        sound_bank_load();
        benchmark::DoNotOptimize(sound_bank.menu_music);
        sound_bank_free();
    }
}
BENCHMARK(BM_SoundBankLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
