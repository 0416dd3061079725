#pragma once
// Replays as videos and posters: a replay drawn into an MP4 or WebM file with its sound, or one telling
// frame of it into a PNG picture. The game must be open for drawing (game/replay_render.h).
#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "core/replay.h"
#include "game/replay_render.h"
#include "media/video_file.h"

struct ReplayVideoArgs {
    VideoSettings video;     // kind, scale, quality, speed and sound; width and height are the game's
    int from_floor = 0;      // frames start once the character stands this high
    ReplayProgress progress; // a video's frames are its ticks
};

// Draws the replay into the video file at `path`; *frames gets its frames. When the file fails, REPLAY_RENDER_STOPPED
// with *problem set.
ReplayRenderResult replay_video_write(const Replay& replay, const ReplayVideoArgs& args, const char* path,
                                      int64_t* frames, std::string* problem);
// The tick a poster shows unless told: the best combo's praise word at its full size, or without any
// combo the moment the character first stands on its highest floor.
int64_t replay_video_poster_tick(const Replay& replay);
// The PNG of the frame of tick `tick` (0 .. the render's last tick) enlarged `scale` times into *png.
// When the picture fails, REPLAY_RENDER_STOPPED with *problem set.
ReplayRenderResult replay_video_poster(const Replay& replay, int64_t tick, int scale, std::vector<unsigned char>* png,
                                       std::string* problem);
