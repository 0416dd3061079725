#pragma once
// One tick of a running game, from its input to its animation counters; the play loop, the replay
// fast-forward and headless re-simulation all advance a game only through tick_run.
// A game: tick_setup_recording or tick_setup_playback (then the Allegro side builds the background and
// loads the character), tick_begin_game, then every tick: poll the controls, tick_run with the polled
// bits, the loop's own keys, draw. Sounds leave the core through the game's cue hooks (core/cue.h).
#include <cstdint>

#include "core/game.h"
#include "core/input.h"

constexpr int HURRY_COUNT = 5;
constexpr int32_t HURRY_TICKS[HURRY_COUNT] = {1500, 3000, 4500, 6000, 7500};
constexpr int32_t MILESTONE_FIRST = 50;
constexpr int PLAYER_DEATH_Y = 540; // feet below this: fallen off
constexpr int PLAYER_GAME_OVER_Y = 900;
constexpr int SCROLL_START = 100; // the tower moves by itself once the view climbed past this

// Praise keys of fun mode held this tick: bit i for the top-row key i + 1 (bit 9 for the key 0).
using PraiseKeys = uint16_t;

// What one tick needs from the platform side.
struct TickInput {
    InputBits polled;       // the controls as polled this tick (used only when recording)
    int ticks_this_second;  // the timer's count, already advanced for this tick (run-cycle pacing)
    int eye_candy;          // 0 Lots, 1 Some, 2 None
    int fun_mode;           // nonzero while fun mode is on
    PraiseKeys praise_keys; // fun mode only
};

constexpr int TICK_SPARKLE_SEEDS = 102392; // seeds of the decorative source a game setup is given

// The core part of a new recorded game, into `record` (made by replay_create, not owned by the game):
// the decorative source seeded with `sparkle_seed`, the tower's with `seed`, which the record keeps
// with `rejump`; tower, player at (200, 431), praise and particles.
void tick_setup_recording(Game& game, Replay* record, int rejump, int32_t seed, int sparkle_seed);
// The same for the playback of `record`, whose seed and ReJump the game takes; the game consumes the
// record's repeat counts as it plays (play a copy to keep the record).
void tick_setup_playback(Game& game, Replay* record, int sparkle_seed);
// Starts the loop state of a game (scroll 0, clocks 0, tower not moving) and steps the animation once.
void tick_begin_game(Game& game, int ticks_this_second);
// One tick: input and recording or playback, movement, particles, scroll, hurry-ups, new rows,
// landing, combos, floors, death, splat, milestones, edge sound, going on after death, shake, animation.
void tick_run(Game& game, const TickInput& input);
// The fall clock's tick and, when it runs out, the splat with its screen shake (also run under the
// end-of-game screens, which let the fall finish).
void tick_splat_step(Game& game);
// The animation counters of one tick (praise zoom, game-over panel, balancing, run cycle).
void animate_tick(Game& game, int ticks_this_second);
