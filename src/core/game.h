#pragma once
// One game as a value: everything the rules read and write between two ticks. The core keeps no state
// of its own, so any number of games run at once, each on its own record, on any threads. A game is
// set up by tick_setup_recording or tick_setup_playback, started by tick_begin_game and advanced only
// by tick_run (core/tick.h); drawing reads it and never writes it.
#include <cstdint>

#include "core/cue.h"
#include "core/input.h"
#include "core/landing.h"
#include "core/particles.h"
#include "core/player.h"
#include "core/random.h"
#include "core/replay.h"
#include "core/scoring.h"
#include "core/tower.h"

// The clocks and flags of one game's loop.
struct PlayState {
    int32_t running;          // the game goes on while nonzero
    int32_t tick_count;       // ticks of this game
    int32_t scroll_speed;     // -1 until the tower first moves by itself, then 0..5
    int32_t hurry_index;      // hurry-ups so far
    int32_t hurry_clock;      // ticks since the tower started moving by itself
    int32_t hud_clock;        // what the HUD clock shows; runs backwards after the last hurry-up
    int32_t tick_scroll;      // pixels the view scrolled in the current tick
    int32_t milestone;        // next floor that triggers the milestone cheer
    int32_t fun_key_latch;    // 1 while no fun-mode praise key is held
    int32_t fall_clock;       // ticks since the fall, 0 when not counting
    int32_t game_over_called; // nonzero once the game-over call played
    // Rows the picture moves up in the current frame of the screen shake, 0..7. Drawn from the
    // decorative source in the tick, between the sparks' draws, so it stays with the game.
    int32_t shake_offset;
};

struct Game {
    Player player;
    TowerLayout tower;
    PlayState play;
    Praise praise;
    ParticlePool particles;
    LandingDebug landing_debug; // what the last landing check looked at
    ReplayRun replay;           // the record being made or played
    TowerRandom tower_random;   // the tower's rows, and so every result, come from here
    DecorRandom sparkle;        // sparks, cue pitches and the shake
    InputBits input;            // the controls the last tick ran on: as polled, or as played back
    int32_t last_pan;           // pan of the last cue panned from the character
    CueHooks cues;              // all null: silent
};
