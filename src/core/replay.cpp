// The replay record and the per-tick recording and playback of the input.
#include "core/replay.h"

#include <cstring>
#include <new>

#include "core/replay_codec.h"

namespace {

void close_recording(ReplayStep* steps, int32_t cursor)
{
    steps[cursor + 1] = {INPUT_REPLAY_END, 0};
    steps[cursor + 2] = {0, 0};
}

// Tick k's state goes to run position k - 2: the first tick is not recorded, the second opens step 0.
void record(ReplayRun& run, const Player& p, InputBits polled)
{
    Replay& r = *run.record;
    int32_t& cursor = run.cursor;
    ReplayStep* steps = r.steps;
    uint8_t s = polled & INPUT_RECORDED_MASK;
    if (run.tick == 2) {
        steps[0] = {s, 0};
        return;
    }
    if (p.dead != 0 || (steps[cursor].state & INPUT_REPLAY_END)) {
        close_recording(steps, cursor);
        return;
    }
    if (s == steps[cursor].state) {
        steps[cursor].repeat += 1;
    } else if (cursor + 1 < r.step_count) {
        cursor += 1;
        steps[cursor] = {s, 0};
    } else {
        // Full: the closing step takes the next position and the cursor stays on it, which stops
        // the recording for the rest of the game without writing past the spare steps.
        close_recording(steps, cursor);
        cursor += 1;
    }
}

void play_back(ReplayRun& run, InputBits& bits)
{
    Replay* r = run.record;
    int32_t& cursor = run.cursor;
    if (cursor == 0) {
        cursor = 1;
        return;
    }
    int32_t i = cursor - 1;
    if (r == nullptr || i >= r->step_count) {
        bits = 0;
        return;
    }
    ReplayStep& step = r->steps[i];
    // A file can hold any byte here; the game runs only on the bits a recording can hold.
    bits = step.state & INPUT_RECORDED_MASK;
    if (step.repeat > 0) {
        step.repeat -= 1;
    } else {
        cursor += 1;
    }
}

} // namespace

Replay* replay_create(int32_t capacity)
{
    if (capacity < 0 || capacity > REPLAY_MAX_STEPS)
        return nullptr;
    Replay* r = new (std::nothrow) Replay{};
    if (r == nullptr)
        return nullptr;
    r->steps = new (std::nothrow) ReplayStep[capacity + REPLAY_STEP_SPARE]();
    if (r->steps == nullptr) {
        delete r;
        return nullptr;
    }
    std::memcpy(r->magic, REPLAY_FILE_MAGIC, sizeof(r->magic));
    r->step_count = capacity;
    std::strcpy(r->player_name, "Gorvin");
    std::strcpy(r->date, "no date");
    return r;
}

void replay_free(Replay* replay)
{
    if (replay == nullptr)
        return;
    delete[] replay->steps;
    delete replay;
}

int replay_input_tick(ReplayRun& run, InputBits& bits, const Player& p, InputBits polled)
{
    run.tick += 1;
    if (run.recording) {
        bits = polled;
        if (run.tick > 1 && run.record != nullptr)
            record(run, p, polled);
    } else {
        play_back(run, bits);
    }
    return run.tick > 1;
}
