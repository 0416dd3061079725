#pragma once
// One tick of a running game, from its input to its animation counters; the play loop, the replay
// fast-forward and headless re-simulation all advance a game only through tick_run.
// A game: tick_setup_game (then the Allegro side builds the background and loads the character),
// tick_begin_game, then every tick: poll the controls, tick_run with the polled bits, the loop's own
// keys, draw. Sounds leave the core through cue_hooks (game/random.h).
#include <cstdint>

#include "core/input.h"

// The play loop's state of one game.
struct PlayState {
    int32_t running;          // the loop goes on while nonzero
    int32_t quit;             // 1 when abandoned (ESC twice, or a playback left by the viewer)
    int32_t result;           // play-again flag the loop returns
    int32_t tick_count;       // ticks of this game
    int32_t scroll_speed;     // -1 until the tower first moves by itself, then 0..5
    int32_t hurry_index;      // hurry-ups so far
    int32_t hurry_clock;      // ticks since the tower started moving by itself
    int32_t hud_clock;        // what the HUD clock shows; runs backwards after the last hurry-up
    int32_t hurry_banner_y;   // y of the hurry-up banner; drawn within -99..479
    int32_t tick_scroll;      // pixels the view scrolled in the current tick
    int32_t milestone;        // next floor that triggers the milestone cheer
    int32_t fun_key_latch;    // 1 while no fun-mode praise key is held
    int32_t fall_clock;       // ticks since the fall, 0 when not counting
    int32_t game_over_called; // nonzero once the game-over call played
    int32_t shake_offset;     // 0..7 rows of the current screen-shake frame
    int32_t ff_speed;         // replay fast-forward, nonzero while RIGHT is held
    int32_t ff_floor;         // replay skip-to-floor, nonzero while skipping
    int32_t ff_target;        // floor where skipping stops, -1 none
};

extern PlayState play_state; // one game's loop state, started by tick_begin_game

constexpr int HURRY_COUNT = 5;
constexpr int32_t HURRY_TICKS[HURRY_COUNT] = {1500, 3000, 4500, 6000, 7500};
constexpr int32_t MILESTONE_FIRST = 50;
constexpr int PLAYER_DEATH_Y = 540; // feet below this: fallen off
constexpr int PLAYER_GAME_OVER_Y = 900;
constexpr int SCROLL_START = 100;   // the tower moves by itself once the view climbed past this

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

constexpr int TICK_SPARKLE_SEEDS = 102392; // seeds of the decorative source a game setup draws from

// The core part of a game setup: the decorative source seeded with `sparkle_seed` (below 0: drawn from
// rand), recording (with a seed drawn from rand) or playback of current_replay, the tower's source
// seeded, tower, player at (200, 431), praise, banner and particles. `rejump_option` is used when
// recording. Returns 1, or 0 when a new recording cannot be allocated (nothing else touched then).
// `before_tower`, when given, is called once the seed is settled, right before the tower is built.
int tick_setup_game(int rejump_option, void (*before_tower)() = nullptr, int sparkle_seed = -1);
// Starts the loop state of a game (scroll 0, clocks 0, tower not moving) and steps the animation once.
void tick_begin_game(int ticks_this_second);
// One tick: input and recording or playback, movement, particles, scroll, hurry-ups, new rows,
// landing, combos, floors, death, splat, milestones, edge sound, going on after death, shake, animation.
void tick_run(Controls& controls, const TickInput& input);
// The hurry-up banner's rise by one tick (also run under the end-of-game screens).
void tick_banner_step();
// The fall clock's tick and, when it runs out, the splat with its screen shake (also run under the
// end-of-game screens, which let the fall finish).
void tick_splat_step();
// The animation counters of one tick (praise zoom, game-over panel, balancing, run cycle).
void animate_tick(int ticks_this_second);
