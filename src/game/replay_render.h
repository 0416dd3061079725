#pragma once
// A replay drawn without a window: its game set up by the game's own setup, played back tick by tick
// and drawn by the play-field code into memory bitmaps, handed over frame by frame at the game's pace.
// Needs Allegro installed (SYSTEM_NONE is enough) and the game's folders settled as the game settles
// them (shell/folders.h). A render takes its turn with replay checks (core/playback.h) for its whole
// length. The game's setup writes its log lines: headless programs set log_to_file to 0. The work grows
// with the replay's length (replay_render_last_tick tells it before any drawing).
#include <allegro.h>

#include <cstdint>
#include <functional>

#include "core/replay.h"
#include "media/gif_anim.h"
#include "media/sound_track.h"

constexpr int REPLAY_RENDER_HOLD_TICKS = 150; // the last frame, game over, stays three seconds

struct ReplayRenderSettings {
    int ticks_per_frame = 1; // 1 draws every tick (the game's 50 frames a second), 2 every other ...
    int from_floor = 0;      // frames start in the first tick the character stands this high; 0 at the start
    int width = 640;         // size of the frames handed over; the game's frame is stretched to it
    int height = 480;
    int max_frames = 0; // above 0: ticks_per_frame grows as needed for the whole game to fit in this many frames
    // When given, hears the game's cues and music and mixes one tick of them right after each tick's frame
    // is handed over (and for every tick between frames); the ticks before the first frame are mixed and
    // taken away, and after the last frame the track has as many ticks as that frame is shown.
    SoundTrack* sound = nullptr;
};

struct ReplayFrame {
    BITMAP* picture;    // width x height, 8-bit; valid during the call only
    const RGB* palette; // its colours, cycled the way the game cycles them
    int64_t tick;       // game tick it shows; 0 is the picture before the first tick
    int ticks_shown;    // ticks until the next frame; REPLAY_RENDER_HOLD_TICKS for the last
    int64_t last_tick;  // tick of the render's last frame
};

// Takes one frame; false stops the render.
using ReplayFrameSink = std::function<bool(const ReplayFrame& frame)>;
// Told after each frame: the ticks shown so far and about how many the render will show, hold included.
using ReplayProgress = std::function<void(int64_t ticks_done, int64_t ticks_all)>;

enum ReplayRenderResult {
    REPLAY_RENDER_DONE,
    REPLAY_RENDER_UNPLAYABLE,        // too long to play back, or out of memory
    REPLAY_RENDER_FLOOR_NOT_REACHED, // the character never stands on from_floor
    REPLAY_RENDER_NO_CHARACTER,      // the character's frames could not be loaded
    REPLAY_RENDER_STOPPED,           // the sink refused a frame
};

// Loads what drawing needs: data/data.dat, the drawing buffers and the character catalogue, with
// `character` (a folder name; null for the default) chosen. 0 with *problem set when not.
int replay_render_open(const char* character_name, const char** problem);
// Releases what replay_render_open loaded.
void replay_render_close();
// The tick after which the render stops: the game-over panel fully risen, or the last tick the runs
// steer when the character never falls; -1 when the replay cannot be played back.
int64_t replay_render_last_tick(const Replay& replay);
// Plays the replay back and hands every frame to `sink`: the first tick on from_floor (or the picture
// before the first tick), then every ticks_per_frame ticks, and always the last tick.
ReplayRenderResult replay_render(const Replay& replay, const ReplayRenderSettings& settings,
                                 const ReplayFrameSink& sink);
// The same frames as an animated GIF written to `sink`, each lasting its ticks; REPLAY_RENDER_STOPPED
// when the GIF could not be written. *frames (when given) gets the number of frames written.
ReplayRenderResult replay_render_gif(const Replay& replay, const ReplayRenderSettings& settings, GifSink sink,
                                     int* frames = nullptr, const ReplayProgress& progress = nullptr);
