// Replays played back without a viewer: the working copy, the recording's own length, the ticks' input.
#include "core/playback.h"

#include <algorithm>

namespace {

std::mutex playback_turn; // one playback at a time: it runs on the game's globals

// A record with the same header and runs that playback may consume; null when out of memory.
Replay* working_copy(const Replay& replay)
{
    const int32_t count = std::max<int32_t>(replay.step_count, 0);
    Replay* copy = replay_create(count);
    if (copy == nullptr)
        return nullptr;
    ReplayStep* own = copy->steps;
    *copy = replay;
    copy->steps = own;
    copy->step_count = count;
    std::copy(replay.steps, replay.steps + count, own);
    return copy;
}

} // namespace

int32_t playback_end_marker(const Replay& replay)
{
    for (int32_t i = 0; i < replay.step_count; i++)
        if (replay.steps[i].state & INPUT_REPLAY_END)
            return i;
    return -1;
}

int64_t playback_span(const Replay& replay, int32_t runs)
{
    int64_t tick = 1;
    for (int32_t i = 0; i < runs && i < replay.step_count && tick <= PLAYBACK_MAX_TICKS; i++)
        tick += int64_t(std::max<int32_t>(replay.steps[i].repeat, 0)) + 1;
    return std::min(tick, PLAYBACK_MAX_TICKS + 1);
}

int64_t playback_fall_tick(const Replay& replay)
{
    // The recorder writes the fall's tick into the last run before the marker, and the marker in
    // the tick after the fall.
    const int32_t end = playback_end_marker(replay);
    return end < 0 ? -1 : playback_span(replay, end);
}

int playback_begin(Playback& pb, const Replay& replay)
{
    pb.turn = std::unique_lock<std::mutex>(playback_turn);
    pb.record = working_copy(replay);
    if (pb.record == nullptr) {
        pb.turn.unlock();
        return 0;
    }
    pb.saved_replay = current_replay;
    pb.saved_recording = replay_recording;
    pb.saved_hooks = cue_hooks;
    cue_hooks = CueHooks{};
    current_replay = pb.record;
    return 1;
}

TickInput playback_tick_input(int eye_candy)
{
    TickInput in{};
    in.ticks_this_second = (play_state.tick_count + 1) % PLAYBACK_TICKS_PER_SECOND;
    in.eye_candy = eye_candy;
    return in;
}

void playback_end(Playback& pb)
{
    if (current_replay == pb.record)
        current_replay = pb.saved_replay;
    replay_free(pb.record);
    pb.record = nullptr;
    replay_recording = pb.saved_recording;
    cue_hooks = pb.saved_hooks;
    if (pb.turn.owns_lock())
        pb.turn.unlock();
}
