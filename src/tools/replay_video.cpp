// krestal-replay's videos and posters: the render's frames and sound handed to the media files.
#include "tools/replay_video.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "core/playback.h"
#include "core/scoring.h"
#include "media/poster.h"

namespace {

// A praise word grows to its full size in this many ticks after its combo ends.
constexpr int PRAISE_GROWN_TICKS = 65536 / PRAISE_ZOOM_GROW;
// The line is redrawn at most four times a second.
constexpr double PROGRESS_EVERY_SECONDS = 0.25;

using Clock = std::chrono::steady_clock;

// "done of all frames, time left" on one line of standard error, redrawn in place.
class Progress {
public:
    // The total is kept at least 1.
    Progress(bool shown, int64_t all) : shown_(shown), all_(std::max<int64_t>(all, 1)) {}

    void at(int64_t done)
    {
        const Clock::time_point now = Clock::now();
        // last_ starts at the clock's epoch, so the first call normally draws at once.
        if (!shown_ || now - last_ < std::chrono::duration<double>(PROGRESS_EVERY_SECONDS))
            return;
        last_ = now;
        const double spent = std::chrono::duration<double>(now - start_).count();
        // The time left is extrapolated from the pace so far: 1000 of 4000 frames in 20 s gives 20
        // × 3000 / 1000 = 60 s, shown as 1:00. done is capped at the total so the estimate never
        // goes negative.
        const double left = done > 0 ? spent * double(all_ - std::min(done, all_)) / double(done) : 0.0;
        std::fprintf(stderr, "\r%lld of %lld frames, %d:%02d left ", static_cast<long long>(done),
                     static_cast<long long>(all_), int(left) / 60, int(left) % 60);
        drawn_ = true;
    }

    // The line is ended only when it was drawn, so later standard-error output starts on a fresh
    // line.
    ~Progress()
    {
        if (drawn_)
            std::fputc('\n', stderr);
    }

private:
    bool shown_;
    int64_t all_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_{};
};

} // namespace

ReplayRenderResult replay_video_write(const Replay& replay, const ReplayVideoArgs& args, const char* path,
                                      int64_t* frames, std::string* problem)
{
    ReplayRenderSettings settings;
    settings.from_floor = args.from_floor;
    VideoSettings video = args.video;
    // Whatever size the arguments ask for, the video takes the render's own size.
    video.width = settings.width;
    video.height = settings.height;
    VideoFile* file = video_file_open(path, video, problem);
    if (!file)
        return REPLAY_RENDER_STOPPED;
    // Progress is counted in ticks: the game's last tick plus the hold at the end. Each frame
    // reports the tick it reaches, its start plus the ticks it stays shown.
    Progress progress(args.progress, replay_render_last_tick(replay) + REPLAY_RENDER_HOLD_TICKS);
    ReplayRenderResult result = replay_render(replay, settings, [&](const ReplayFrame& f) {
        progress.at(f.tick + f.ticks_shown);
        return video_file_add_frame(file, f.picture, f.palette, f.ticks_shown);
    });
    *frames = video_file_picture_frames(file);
    // A failed close turns only a finished render into STOPPED; any other result is kept.
    if (!video_file_close(file, problem) && result == REPLAY_RENDER_DONE)
        result = REPLAY_RENDER_STOPPED;
    return result;
}

// Plays the game again to find the tick of its best combo, moved on until the praise word is fully
// grown. When the game had no combo, it takes the tick the highest floor was first reached.
int64_t replay_video_poster_tick(const Replay& replay)
{
    const int64_t last = replay_render_last_tick(replay);
    auto pb = std::make_unique<Playback>();
    // A game with no ticks, or one that cannot be played back, gives tick 0.
    if (last < 0 || !playback_begin(*pb, replay))
        return 0;
    Game& game = pb->game;
    tick_begin_game(game, 0);
    int64_t combo_tick = -1, floor_tick = 0;
    int32_t best = 0, highest = game.player.floor;
    // The play stops at the last tick or when the player dies.
    for (int64_t tick = 1; tick <= last && !game.player.dead; tick++) {
        tick_run(game, playback_tick_input(game, 0));
        // The comparison is strict, so the first tick that reaches the best combo is the one kept.
        if (game.player.best_combo > best)
            best = game.player.best_combo, combo_tick = tick;
        if (game.player.floor > highest)
            highest = game.player.floor, floor_tick = tick;
    }
    playback_end(*pb);
    // A combo best at tick 300 gives 300 plus the grow ticks, capped at the game's last tick. A
    // game that never climbed gives 0.
    return std::min(last, combo_tick >= 0 ? combo_tick + PRAISE_GROWN_TICKS : floor_tick);
}

ReplayRenderResult replay_video_poster(const Replay& replay, int64_t tick, int scale, std::vector<unsigned char>* png,
                                       std::string* problem)
{
    // Frames every `tick` ticks: the second one (or the first, for tick 0) is the poster.
    ReplayRenderSettings settings;
    // A tick above PLAYBACK_MAX_TICKS never lands on a frame, so it ends in the "no tick" message
    // below.
    settings.ticks_per_frame = int(std::clamp<int64_t>(tick, 1, PLAYBACK_MAX_TICKS));
    const ReplayRenderResult result = replay_render(replay, settings, [&](const ReplayFrame& f) {
        if (f.tick != tick)
            return true;
        *png = poster_encode(f.picture, f.palette, scale, problem);
        return false;
    });
    // A poster in hand means DONE even though the callback stopped the render early. With no
    // poster, an unfinished render reports its own result.
    if (!png->empty() || result != REPLAY_RENDER_DONE)
        return png->empty() ? result : REPLAY_RENDER_DONE;
    // A problem already set by poster_encode is kept. Otherwise the tick lies beyond the frames
    // the game produced.
    if (problem->empty())
        *problem = "the game has no tick " + std::to_string(tick);
    return REPLAY_RENDER_STOPPED;
}
