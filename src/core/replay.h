#pragma once
// The replay record: seed, ReJump and the run-length encoded input of one game; recording and playback.
#include <cstdint>

#include "core/input.h"
#include "core/player.h"

constexpr int32_t REPLAY_CAPACITY = 64000;                                // runs a recording can hold
constexpr int32_t REPLAY_STEP_SPARE = 4;                                  // steps allocated beyond the capacity
constexpr int32_t REPLAY_MAX_STEPS = REPLAY_CAPACITY + REPLAY_STEP_SPARE; // largest record replay_create makes
constexpr InputBits INPUT_RECORDED_MASK = 0x93;                           // LEFT, RIGHT, JUMP and the end marker

struct ReplayStep {
    uint8_t state;  // masked InputBits, or INPUT_REPLAY_END; playback masks what a file holds here
    int32_t repeat; // further ticks the state was held; the step stands for repeat + 1 ticks
};

struct Replay {
    char magic[6];      // "KRP130", no terminator
    int32_t step_count; // capacity after creation; saved steps after a save or load
    char player_name[32];
    char date[32];
    uint32_t checksum;
    int32_t score;
    int32_t floor;
    int32_t combo;
    int32_t rejump;    // ReJump in effect during the game
    int32_t seed;      // the tower's random source was seeded with it
    ReplayStep* steps; // step_count + REPLAY_STEP_SPARE entries at creation
};

// A game's recording or playback of its record.
struct ReplayRun {
    Replay* record;    // being recorded or played; not owned by the game
    int32_t recording; // 1 recording, 0 playing back
    int32_t cursor;    // index of the current step
    int32_t tick;      // ticks of the running game seen by replay_input_tick
    int32_t rejump;    // ReJump for the running game, read by the jump logic
};

// New record of `capacity` steps (+ spare), header defaults, all steps (0, 0); null when out of memory
// or when capacity is negative or above REPLAY_MAX_STEPS (a file can announce any count).
Replay* replay_create(int32_t capacity);
// Releases the record and its steps; null is accepted.
void replay_free(Replay* replay);
// The replay's part of a tick: records `polled` (masked) into the run's record and leaves the full
// polled bits in `bits`, or writes the recorded state, masked, into `bits`. Returns 0 in a game's
// first tick, whose input is not recorded and must not steer, else 1. The recorder stores tick k's
// state at run position k - 2 and playback applies position i in tick i + 2, so a played-back game
// runs on exactly the input the recorded game ran on.
int replay_input_tick(ReplayRun& run, InputBits& bits, const Player& p, InputBits polled);
