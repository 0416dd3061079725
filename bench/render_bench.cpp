// Composing one frame of a running game into back_buffer, headless, with pictures of the real sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "../tests/render/fake_data.h"
#include "core/game.h"
#include "core/tick.h"
#include "persist/options.h"
#include "render/playfield.h"
#include "render/scenery.h"

namespace {

// A busy moment: a running character, a praise word turning, sparks in the air and the meter filling.
void busy_game(Game& game, PlayView& view, int live_particles)
{
    tick_setup_recording(game, replay_create(REPLAY_CAPACITY), 0, 7, 7);
    tick_begin_game(game, 0);
    game.tower.scroll = 1234;
    game.player.vx = 4.0;
    game.player.combo_timer = 60;
    game.player.combo_floors = 23;
    game.praise = Praise{40, 60000, 5};
    view.banner_y = 300;
    options.eye_candy = 0;
    for (int i = 0; i < live_particles; i++)
        particle_spawn(game.particles, game.sparkle, 100 + i % 440, 50 + i % 400);
}

void BM_DrawPlayField(benchmark::State& state)
{
    fake_data::Fixture data;
    data.replace(gd::PRAISE_FIRST + 5, 260, 60, 150);
    data.replace(gd::BRICK, 64, 32, 24);
    auto game = std::make_unique<Game>();
    PlayView view{};
    build_tower_background(game->sparkle);
    busy_game(*game, view, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(draw_play_field(back_buffer, *game, view));
    replay_free(game->replay.record);
}
BENCHMARK(BM_DrawPlayField)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_BuildTowerBackground(benchmark::State& state)
{
    fake_data::Fixture data;
    DecorRandom random{};
    for (auto _ : state)
        build_tower_background(random);
}
BENCHMARK(BM_BuildTowerBackground)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
