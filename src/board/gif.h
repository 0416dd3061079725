#pragma once
// GIFs of the board's replays, each drawn by the replay tool (`krestal-replay render - -o -`) in a
// process of its own: a render loads the game's data set and plays the game for its whole length, so
// the server, which draws nothing itself, keeps it out of its own process. The tool reads the replay
// file on its standard input and writes the GIF to its standard output; its command line is the same
// for every replay, so nothing a replay holds can change what runs.
#include <cstddef>
#include <string>

#include "board/server.h"

constexpr char GIF_TOOL_NAME[] = "krestal-replay";
constexpr int GIF_RENDER_SECONDS = 120;          // a render taking longer is ended and fails
constexpr std::size_t GIF_MAX_BYTES = 64u << 20; // a GIF growing larger fails
constexpr char GIF_SCALE[] = "0.5";              // the game's 640 x 480 frame at half size: 320 x 240
constexpr int GIF_TICKS_PER_FRAME = 5;           // 10 frames a second...
constexpr int GIF_MAX_FRAMES = 1500;             // ...fewer for games over 2.5 minutes, to keep the file small

struct GifTool {
    std::string path;     // the replay tool's executable
    std::string game_dir; // the game folder whose data draws the GIFs; empty: the tool finds it as the game does
};

// A GifMaker that runs the replay tool for each GIF; a tool that cannot be started fails each render.
GifMaker gif_maker(const GifTool& tool);
// The replay tool for a board in `program_dir` (ending in '/'): the one beside it, else the one in the
// game folder inside it (the build's layout); the one beside it when neither can be run.
std::string gif_find_tool(const std::string& program_dir);
// The folder of this program, ending in '/'; empty when it cannot be told.
std::string gif_program_dir();
