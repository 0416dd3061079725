#pragma once
// GIFs of the board's replays, each drawn by a renderer process of its own: a render plays the game
// on the process-wide game state for its whole length and loads the game's data set, so the server
// keeps it out of its own process, where replay checks must keep running meanwhile. The renderer is
// this same program started with GIF_RENDER_COMMAND; it reads the replay file on its standard input
// and writes the GIF to its standard output.
#include <string>

#include "board/server.h"

constexpr char GIF_RENDER_COMMAND[] = "--render-gif";
constexpr int GIF_RENDER_SECONDS = 120;              // a render taking longer is ended and fails
constexpr std::size_t GIF_MAX_BYTES = 64u << 20;     // a GIF growing larger fails
constexpr int GIF_WIDTH = 320;                       // the game's 640 x 480 frame at half size
constexpr int GIF_HEIGHT = 240;
constexpr int GIF_TICKS_PER_FRAME = 5;               // 10 frames a second...
constexpr int GIF_MAX_FRAMES = 1500;                 // ...fewer for games over 2.5 minutes, to keep the file small

// A GifMaker that starts the renderer on `game_dir` for each GIF.
GifMaker gif_maker(const std::string& game_dir);
// The game folder beside this program: its own folder when it holds data/data.dat, else ./game.
std::string gif_default_game_dir();
// The renderer process's main: `krestal-board --render-gif GAME_DIR`. 0 when the GIF was written.
int gif_render_main(int argc, char** argv);
