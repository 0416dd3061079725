#include "shell/command_line.h"

#include <cstring>
#include <strings.h>

#include "persist/ini_file.h"

DisplayRequest display_request = {-1, -1};

namespace {

// An option that chooses the display for this run.
struct DisplayOption {
    const char* name;
    int fullscreen;   // what it asks of DisplayRequest::fullscreen; -1 leaves it
    bool takes_scale; // followed by N, DisplayRequest::scale
};

const DisplayOption DISPLAY_OPTIONS[] = {
    {"--window", 0, false},
    {"--fullscreen", 1, false},
    {"--scale", -1, true},
};

const DisplayOption* find_option(const char* arg)
{
    for (const DisplayOption& option : DISPLAY_OPTIONS)
        if (std::strcmp(arg, option.name) == 0)
            return &option;
    return nullptr;
}

// Applies the option at argv[at] to the request; the index of the last argument it used.
int take_option(const DisplayOption& option, int argc, char** argv, int at, CommandLine* line)
{
    if (option.fullscreen >= 0)
        line->display.fullscreen = option.fullscreen;
    if (!option.takes_scale)
        return at;
    if (at + 1 >= argc) {
        line->refused = option.name;
        return at;
    }
    const char* n = argv[at + 1];
    if (!ini_parse_whole(n, INI_SCALE_FITS, INI_SCALE_MAX, &line->display.scale))
        line->refused = std::string(option.name) + " " + n;
    return at + 1;
}

// --board URL; the index of the last argument it used. An empty URL turns the leaderboard off.
int take_board(int argc, char** argv, int at, CommandLine* line)
{
    if (at + 1 >= argc) {
        line->refused = argv[at];
        return at;
    }
    const char* url = argv[at + 1];
    if (url[0] != 0 && !ini_url_valid(url))
        line->refused = std::string(argv[at]) + " " + url;
    line->board = url;
    return at + 1;
}

// A long option this build does not know is refused, not taken for a replay's file name.
bool looks_like_option(const char* arg) { return std::strncmp(arg, "--", 2) == 0; }

} // namespace

CommandLine command_line_parse(int argc, char** argv)
{
    CommandLine line{{-1, -1}, nullptr, nullptr, ""};
    int others = 0; // arguments that are not display options: the replay, then "-check"
    for (int i = 1; i < argc && line.refused.empty(); ++i) {
        const char* arg = argv[i];
        if (const DisplayOption* option = find_option(arg))
            i = take_option(*option, argc, argv, i, &line);
        else if (std::strcmp(arg, "--board") == 0)
            i = take_board(argc, argv, i, &line);
        else if (others == 0 && !looks_like_option(arg)) {
            line.replay = arg;
            others++;
        } else if (others == 1 && strcasecmp(arg, "-check") == 0) {
            others++;
        } else {
            line.refused = arg;
        }
    }
    return line;
}
