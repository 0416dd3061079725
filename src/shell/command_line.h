#pragma once
// The game's command line: a replay to watch before the menu, and the display and leaderboard for
// this run only.
#include <string>

// How this run's command line asks for the display; nothing of it is saved.
struct DisplayRequest {
    int fullscreen; // -1: not asked; 0: --window; 1: --fullscreen
    int scale;      // -1: not asked; else --scale N: 0 the largest whole scale that fits, or 1..8
};

extern DisplayRequest display_request; // set by start-up before the graphics mode, for this run

// What a command line asks for, or the one argument it was refused on.
struct CommandLine {
    DisplayRequest display;
    const char* board;   // --board URL: this run's leaderboard, saved nowhere; null without one
    const char* replay;  // the REPLAY argument, null without one
    std::string refused; // the argument that is not a valid option ("--scale N" with its N); empty when good
};

// Reads argv: the options anywhere, the first other argument the replay and a second one only
// "-check" (any case). The last of repeated display options, and of --board, counts. Never fails: a
// bad argument, a bad or missing N after --scale, a missing or bad URL after --board, or one argument
// too many, is named in `refused`.
CommandLine command_line_parse(int argc, char** argv);
