// Composing one frame of a running game into back_buffer, headless, with pictures of the real sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../tests/render/fake_data.h"
#include "core/particles.h"
#include "core/scoring.h"
#include "core/tick.h"
#include "core/tower.h"
#include "persist/options.h"
#include "render/playfield.h"
#include "render/scenery.h"
#include "core/replay.h"

namespace {

// A busy moment: a running character, a praise word turning, sparks in the air and the meter filling.
void busy_game(int live_particles)
{
    std::srand(7);
    current_replay = nullptr;
    tick_setup_game(0);
    tick_begin_game(0);
    tower.scroll = 1234;
    player.vx = 4.0;
    player.combo_timer = 60;
    player.combo_floors = 23;
    praise_timer = 40;
    praise_zoom = 60000;
    praise_level = 5;
    play_state.hurry_banner_y = 300;
    options.eye_candy = 0;
    for (int i = 0; i < live_particles; i++)
        particle_spawn(100 + i % 440, 50 + i % 400);
}

void BM_DrawPlayField(benchmark::State& state)
{
    fake_data::Fixture data;
    data.replace(gd::PRAISE_FIRST + 5, 260, 60, 150);
    data.replace(gd::BRICK, 64, 32, 24);
    build_tower_background();
    busy_game(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw_play_field(back_buffer));
        player.anim = 0;
    }
    replay_free(current_replay);
    current_replay = nullptr;
}
BENCHMARK(BM_DrawPlayField)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_BuildTowerBackground(benchmark::State& state)
{
    fake_data::Fixture data;
    for (auto _ : state)
        build_tower_background();
}
BENCHMARK(BM_BuildTowerBackground)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
