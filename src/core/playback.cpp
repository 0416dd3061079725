// Replays played back without a viewer: the working copy, the recording's own length, the ticks' input.
#include "core/playback.h"

#include <algorithm>

namespace {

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

int playback_begin(Playback& pb, const Replay& replay, int sparkle_seed)
{
    pb.record = working_copy(replay);
    if (pb.record == nullptr)
        return 0;
    pb.game.cues = CueHooks{};
    tick_setup_playback(pb.game, pb.record, sparkle_seed);
    return 1;
}

TickInput playback_tick_input(const Game& game, int eye_candy)
{
    TickInput in{};
    in.ticks_this_second = (game.play.tick_count + 1) % PLAYBACK_TICKS_PER_SECOND;
    in.eye_candy = eye_candy;
    return in;
}

void playback_end(Playback& pb)
{
    replay_free(pb.record);
    pb.record = nullptr;
    pb.game.replay.record = nullptr;
}
