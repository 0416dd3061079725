// Replays as videos and posters: the render's frames and sound handed to the media files.
#include "game/replay_video.h"

#include <algorithm>
#include <memory>

#include "core/playback.h"
#include "core/scoring.h"
#include "media/poster.h"
#include "media/sound_track.h"
#include "persist/options.h"

namespace {

// A praise word grows to its full size in this many ticks after its combo ends.
constexpr int PRAISE_GROWN_TICKS = 65536 / PRAISE_ZOOM_GROW;

// Hands every stereo frame the track has mixed to the video.
bool drain_sound(SoundTrack* track, VideoFile* file)
{
    // Holds one tick's worth of interleaved stereo samples, two floats per frame. The loop takes
    // at most that much at a time until the queue is empty. A null track counts as success, so
    // videos without sound pass through.
    float samples[2 * SOUND_TRACK_TICK_FRAMES];
    while (track && track->queued() > 0) {
        const std::size_t n = track->take(samples, SOUND_TRACK_TICK_FRAMES);
        if (!video_file_add_sound(file, samples, n))
            return false;
    }
    return true;
}

// The game's sound at the options' volumes, as the player would hear it; null without --mute's wish.
std::unique_ptr<SoundTrack> open_track(bool wanted, std::string* problem)
{
    // When sound is not wanted the track stays null and problem is left alone; the caller tells
    // the two null cases apart by video.sound.
    const char* why = nullptr;
    std::unique_ptr<SoundTrack> track =
        wanted ? sound_track_open(options.sound_volume, options.music_volume, &why) : nullptr;
    if (wanted && !track)
        *problem = std::string(why ? why : "the sound cannot be mixed") + " (--mute leaves the sound out)";
    return track;
}

} // namespace

ReplayRenderResult replay_video_write(const Replay& replay, const ReplayVideoArgs& args, const char* path,
                                      int64_t* frames, std::string* problem)
{
    ReplayRenderSettings settings;
    settings.from_floor = args.from_floor;
    VideoSettings video = args.video;
    // The video's size is the render's frame size (the settings' defaults), so every picture
    // handed over matches it.
    video.width = settings.width;
    video.height = settings.height;
    const std::unique_ptr<SoundTrack> track = open_track(video.sound, problem);
    if (video.sound && !track)
        return REPLAY_RENDER_STOPPED;
    settings.sound = track.get();
    VideoFile* file = video_file_open(path, video, problem);
    if (!file)
        return REPLAY_RENDER_STOPPED;
    // The render mixes each tick's sound right after that tick's frame. Draining inside the sink
    // therefore writes the ticks since the previous frame, and sound mixed before the first frame
    // has already been discarded.
    ReplayRenderResult result = replay_render(replay, settings, [&](const ReplayFrame& f) {
        if (args.progress)
            args.progress(f.tick + f.ticks_shown, f.last_tick + REPLAY_RENDER_HOLD_TICKS);
        return video_file_add_frame(file, f.picture, f.palette, f.ticks_shown) && drain_sound(track.get(), file);
    });
    // The last frame's own tick and the hold's ticks are mixed after the sink's last call, so they
    // are drained here.
    if (result == REPLAY_RENDER_DONE && !drain_sound(track.get(), file))
        result = REPLAY_RENDER_STOPPED;
    *frames = video_file_picture_frames(file);
    // A close failure overrides only a successful result; an earlier failure is kept as it is.
    if (!video_file_close(file, problem) && result == REPLAY_RENDER_DONE)
        result = REPLAY_RENDER_STOPPED;
    return result;
}

int64_t replay_video_poster_tick(const Replay& replay)
{
    const int64_t last = replay_render_last_tick(replay);
    auto pb = std::make_unique<Playback>();
    // The check on last comes first, so an unplayable replay never reaches playback_begin and
    // gives 0.
    if (last < 0 || !playback_begin(*pb, replay))
        return 0;
    Game& game = pb->game;
    tick_begin_game(game, 0);
    int64_t combo_tick = -1, floor_tick = 0;
    int32_t best = 0, highest = game.player.floor;
    // Plays the replay without drawing and stops at the first tick the player is dead.
    for (int64_t tick = 1; tick <= last && !game.player.dead; tick++) {
        tick_run(game, playback_tick_input(game, 0));
        // The strict comparisons keep the first tick each record was reached; a later tie does not
        // move it.
        if (game.player.best_combo > best)
            best = game.player.best_combo, combo_tick = tick;
        if (game.player.floor > highest)
            highest = game.player.floor, floor_tick = tick;
    }
    playback_end(*pb);
    // For example, a best combo reached at tick 400 with last at 420 gives min(420, 400 +
    // PRAISE_GROWN_TICKS), so the result never passes the render's last frame.
    return std::min(last, combo_tick >= 0 ? combo_tick + PRAISE_GROWN_TICKS : floor_tick);
}

ReplayRenderResult replay_video_poster(const Replay& replay, int64_t tick, int scale, std::vector<unsigned char>* png,
                                       std::string* problem)
{
    // Frames every `tick` ticks: the second one (or the first, for tick 0) is the poster.
    ReplayRenderSettings settings;
    settings.ticks_per_frame = int(std::clamp<int64_t>(tick, 1, PLAYBACK_MAX_TICKS));
    const ReplayRenderResult result = replay_render(replay, settings, [&](const ReplayFrame& f) {
        // Returning false after encoding stops the render early, which makes the render report
        // STOPPED even on success.
        if (f.tick != tick)
            return true;
        *png = poster_encode(f.picture, f.palette, scale, problem);
        return false;
    });
    // For that reason a filled png is checked before the render's result.
    if (!png->empty())
        return REPLAY_RENDER_DONE;
    if (result != REPLAY_RENDER_DONE)
        return result;
    // Reached when no frame had the tick, for example a tick past the last, which is drawn only as
    // the final frame at its own tick; a problem already set is kept.
    if (problem->empty())
        *problem = "the game has no tick " + std::to_string(tick);
    return REPLAY_RENDER_STOPPED;
}
