/*
 * Answers "--help" and "--version" on standard output before anything else starts; main exits with
 * 0 whenever it returns true. Only argv[1] is looked at, and only an exact match counts, so
 * "--help" after another argument, or "--help=x", goes on to the normal start-up.
 */
#include "shell/usage.h"

#include <cstring>

#include "build_config.h"

namespace {

// Written out by fputs as it stands, so it carries its own final newline.
const char* const HELP_TEXT =
    "Usage: krestal [--window | --fullscreen] [--scale N] [--board URL] [REPLAY [-check]]\n"
    "       krestal --help | --version\n"
    "\n"
    "Krestal: climb an endless tower of platforms; the faster you run, the higher you jump.\n"
    "\n"
    "  REPLAY        a replay file (.krp) to watch before the main menu\n"
    "  -check        after REPLAY: accepted, plays the replay the same way\n"
    "  --window      play in a window, this time only\n"
    "  --fullscreen  play over the whole screen, this time only\n"
    "  --scale N     the picture N times its size (1 to 8), 0 the largest that fits; this time only\n"
    "  --board URL   the leaderboard at URL (http:// or https://), this time only; \"\" for none\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "The display options may stand anywhere on the line; the settings saved are left as they are.\n"
    "A game folder the player may write to keeps log.txt, tower.cfg, krestal.ini, replays/ and the\n"
    "screenshots beside the program. An installed game keeps them in $XDG_DATA_HOME/krestal\n"
    "(by default ~/.local/share/krestal), where characters/ may hold the player's own characters.\n";

} // namespace

bool usage_answer(int argc, char** argv, std::FILE* out)
{
    // With no arguments there is no argv[1] to compare.
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HELP_TEXT, out);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "krestal %s\n", KRESTAL_VERSION);
        return true;
    }
    return false;
}
