// The replay record and the per-tick recording and playback of the input.
#include "core/replay.h"

#include <cstring>
#include <new>

Replay* current_replay;
int replay_recording;
int32_t replay_cursor;
int32_t replay_tick;
int32_t rejump_in_effect;
uint32_t last_game_checksum;

namespace {

const char REPLAY_MAGIC[6] = {'K', 'R', 'P', '1', '3', '0'};

void close_recording(ReplayStep* steps, int32_t cursor) {
    steps[cursor + 1] = {INPUT_REPLAY_END, 0};
    steps[cursor + 2] = {0, 0};
}

// Tick k's state goes to run position k - 2: the first tick is not recorded, the second opens step 0.
void record(Replay& r, const Player& p, InputBits polled) {
    ReplayStep* steps = r.steps;
    uint8_t s = polled & INPUT_RECORDED_MASK;
    if (replay_tick == 2) {
        steps[0] = {s, 0};
        return;
    }
    if (p.dead != 0 || (steps[replay_cursor].state & INPUT_REPLAY_END)) {
        close_recording(steps, replay_cursor);
        return;
    }
    if (s == steps[replay_cursor].state) {
        steps[replay_cursor].repeat += 1;
    } else if (replay_cursor + 1 < r.step_count) {
        replay_cursor += 1;
        steps[replay_cursor] = {s, 0};
    } else {
        // Full: the closing step takes the next position and the cursor stays on it, which stops
        // the recording for the rest of the game without writing past the spare steps.
        close_recording(steps, replay_cursor);
        replay_cursor += 1;
    }
}

void play_back(Replay* r, Controls& controls) {
    if (replay_cursor == 0) {
        replay_cursor = 1;
        return;
    }
    int32_t i = replay_cursor - 1;
    if (r == nullptr || i >= r->step_count) {
        controls.bits = 0;
        return;
    }
    ReplayStep& step = r->steps[i];
    // A file can hold any byte here; the game runs only on the bits a recording can hold.
    controls.bits = step.state & INPUT_RECORDED_MASK;
    if (step.repeat > 0) {
        step.repeat -= 1;
    } else {
        replay_cursor += 1;
    }
}

} // namespace

Replay* replay_create(int32_t capacity) {
    if (capacity < 0 || capacity > REPLAY_MAX_STEPS) return nullptr;
    Replay* r = new (std::nothrow) Replay{};
    if (r == nullptr) return nullptr;
    r->steps = new (std::nothrow) ReplayStep[capacity + REPLAY_STEP_SPARE]();
    if (r->steps == nullptr) {
        delete r;
        return nullptr;
    }
    std::memcpy(r->magic, REPLAY_MAGIC, sizeof(r->magic));
    r->step_count = capacity;
    std::strcpy(r->player_name, "Gorvin");
    std::strcpy(r->date, "no date");
    return r;
}

void replay_free(Replay* replay) {
    if (replay == nullptr) return;
    delete[] replay->steps;
    delete replay;
}

int replay_input_tick(Controls& controls, const Player& p, InputBits polled) {
    replay_tick += 1;
    if (replay_recording) {
        controls.bits = polled;
        if (replay_tick > 1 && current_replay != nullptr) record(*current_replay, p, polled);
    } else {
        play_back(current_replay, controls);
    }
    return replay_tick > 1;
}
