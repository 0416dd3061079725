#pragma once
// Media of the board's replays (an animated GIF, a video, a poster), each drawn by the replay tool
// (`krestal-replay render`) in a process of its own: a render loads the game's data set and plays the
// game for its whole length, so the server, which draws nothing itself, keeps it out of its own process.
// The tool reads the replay file on its standard input and writes the GIF to its standard output, or
// the video or poster to a file in a folder the board made for that render alone; its command line
// depends only on the kind, so nothing a replay holds can change what runs or where it writes.
#include <cstddef>
#include <functional>
#include <string>

#include "board/db.h"

enum MediaKind { MEDIA_GIF, MEDIA_MP4, MEDIA_PNG };
constexpr int MEDIA_KIND_COUNT = 3;

struct MediaKindInfo {
    MediaKind kind;
    const char* name;         // the extension in its URL and its kind in the database
    const char* content_type; // as served
    const char* what;         // in the log and in answers
    int seconds;              // a render taking longer is ended and fails
    std::size_t max_bytes;    // a file growing larger fails
    std::size_t at_once;      // renders of this kind at once; a request for one more is answered 503
};
// A video of a long game at 50 frames a second takes the longest and grows the largest; the front
// page shows three posters, so as many may be drawn at once.
constexpr MediaKindInfo MEDIA_KINDS[MEDIA_KIND_COUNT] = {
    {MEDIA_GIF, "gif", "image/gif", "GIF", 120, std::size_t(64) << 20, 1},
    {MEDIA_MP4, "mp4", "video/mp4", "video", 600, std::size_t(256) << 20, 1},
    {MEDIA_PNG, "png", "image/png", "poster", 60, std::size_t(8) << 20, 3},
};

constexpr char MEDIA_TOOL_NAME[] = "krestal-replay";
constexpr char GIF_SCALE[] = "0.5";    // the game's 640 x 480 frame at half size: 320 x 240
constexpr int GIF_TICKS_PER_FRAME = 5; // 10 frames a second...
constexpr int GIF_MAX_FRAMES = 1500;   // ...fewer for games over 2.5 minutes, to keep the file small
constexpr int MEDIA_VIDEO_WIDTH = 640; // videos and posters show the game's frame at its own size
constexpr int MEDIA_VIDEO_HEIGHT = 480;

// Renders a media file of a replay file; false with the problem in words when it cannot.
using MediaMaker = std::function<bool(MediaKind kind, const Bytes& replay_file, Bytes& out, std::string& problem)>;

struct MediaTool {
    std::string path;     // the replay tool's executable
    std::string game_dir; // the game folder whose data draws the media; empty: the tool finds it as the game does
};

// A MediaMaker that runs the replay tool for each file; a tool that cannot be started fails each render.
MediaMaker media_maker(const MediaTool& tool);
// The media kind whose name is `name`, or null.
const MediaKindInfo* media_kind_named(const std::string& name);
// The replay tool for a board in `program_dir` (ending in '/'): the one beside it, else the one in the
// game folder inside it (the build's layout); the one beside it when neither can be run.
std::string media_find_tool(const std::string& program_dir);
// The folder of this program, ending in '/'; empty when it cannot be told.
std::string media_program_dir();
