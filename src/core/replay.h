#pragma once
// The replay record: seed, ReJump and the run-length encoded input of one game; recording and playback.
#include <cstdint>

#include "core/player.h"
#include "core/input.h"

constexpr int32_t REPLAY_CAPACITY = 64000;        // runs a recording can hold
constexpr int32_t REPLAY_STEP_SPARE = 4;          // steps allocated beyond the capacity
constexpr int32_t REPLAY_MAX_STEPS = REPLAY_CAPACITY + REPLAY_STEP_SPARE; // largest record replay_create makes
constexpr InputBits INPUT_RECORDED_MASK = 0x93;   // LEFT, RIGHT, JUMP and the end marker

struct ReplayStep {
    uint8_t state;  // masked InputBits, or INPUT_REPLAY_END; playback masks what a file holds here
    int32_t repeat; // further ticks the state was held; the step stands for repeat + 1 ticks
};

struct Replay {
    char magic[6];       // "KRP130", no terminator
    int32_t step_count;  // capacity after creation; saved steps after a save or load
    char player_name[32];
    char date[32];
    uint32_t checksum;
    int32_t score;
    int32_t floor;
    int32_t combo;
    int32_t rejump;      // ReJump in effect during the game
    int32_t seed;        // given to srand before the tower was built
    ReplayStep* steps;   // step_count + REPLAY_STEP_SPARE entries at creation
};

extern Replay* current_replay;       // being recorded or played; kept until the next game or replay chosen
extern int replay_recording;         // 1 recording, 0 playing back
extern int32_t replay_cursor;        // index of the current step
extern int32_t replay_tick;          // ticks of the running game seen by replay_input_tick
extern int32_t rejump_in_effect;     // ReJump for the running game, read by the jump logic
extern uint32_t last_game_checksum;  // checksum of the saved last_game.krp, 0 when that save failed

// New record of `capacity` steps (+ spare), header defaults, all steps (0, 0); null when out of memory
// or when capacity is negative or above REPLAY_MAX_STEPS (a file can announce any count).
Replay* replay_create(int32_t capacity);
// Releases the record and its steps; null is accepted.
void replay_free(Replay* replay);
// The replay's part of a tick: records `polled` (masked) into the current replay and leaves the full
// polled bits in controls.bits, or writes the recorded state, masked, into controls.bits. Returns 0 in a game's
// first tick, whose input is not recorded and must not steer, else 1. The recorder stores tick k's
// state at run position k - 2 and playback applies position i in tick i + 2, so a played-back game
// runs on exactly the input the recorded game ran on.
int replay_input_tick(Controls& controls, const Player& p, InputBits polled);
