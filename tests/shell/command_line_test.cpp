// The game's command line: display options anywhere, the replay and "-check" after it, and the one
// argument a bad line is refused on.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<const char*> args; // after the program's name
    int fullscreen;
    int scale;
    const char* replay;  // null: none
    const char* refused; // "": the line is good
    const char* board = nullptr;
};

const Case CASES[] = {
    {{}, -1, -1, nullptr, ""},
    {{"game.krp"}, -1, -1, "game.krp", ""},
    {{"game.krp", "-check"}, -1, -1, "game.krp", ""},
    {{"game.krp", "-CHECK"}, -1, -1, "game.krp", ""},
    {{"--window"}, 0, -1, nullptr, ""},
    {{"--fullscreen"}, 1, -1, nullptr, ""},
    {{"--scale", "0"}, -1, 0, nullptr, ""},
    {{"--scale", "8"}, -1, 8, nullptr, ""},
    {{"--window", "--scale", "3"}, 0, 3, nullptr, ""},
    {{"--scale", "2", "--fullscreen", "game.krp", "-check"}, 1, 2, "game.krp", ""},
    {{"game.krp", "--window", "-check"}, 0, -1, "game.krp", ""},
    {{"game.krp", "-check", "--scale", "5"}, -1, 5, "game.krp", ""},
    {{"--window", "--fullscreen"}, 1, -1, nullptr, ""}, // the last one counts
    {{"--scale", "2", "--scale", "4"}, -1, 4, nullptr, ""},
    // Refused, naming the argument the line stopped at.
    {{"game.krp", "-x"}, -1, -1, "game.krp", "-x"},
    {{"game.krp", "-check", "-check"}, -1, -1, "game.krp", "-check"},
    {{"game.krp", "-check", "more.krp"}, -1, -1, "game.krp", "more.krp"},
    {{"game.krp", "other.krp"}, -1, -1, "game.krp", "other.krp"},
    {{"-check", "game.krp"}, -1, -1, "-check", "game.krp"},
    {{"--scale"}, -1, -1, nullptr, "--scale"},
    {{"--scale", "9"}, -1, -1, nullptr, "--scale 9"},
    {{"--scale", "-1"}, -1, -1, nullptr, "--scale -1"},
    {{"--scale", "two"}, -1, -1, nullptr, "--scale two"},
    {{"--scale", "2x"}, -1, -1, nullptr, "--scale 2x"},
    {{"--scale", ""}, -1, -1, nullptr, "--scale "},
    {{"--scale", "game.krp"}, -1, -1, nullptr, "--scale game.krp"},
    {{"--scale=2"}, -1, -1, nullptr, "--scale=2"},
    {{"--Window"}, -1, -1, nullptr, "--Window"},
    {{"--windowed"}, -1, -1, nullptr, "--windowed"},
    {{"--help"}, -1, -1, nullptr, "--help"}, // answered only as the first argument, before start-up
    {{"game.krp", "--version"}, -1, -1, "game.krp", "--version"},
    {{"--window", "--bogus", "game.krp"}, 0, -1, nullptr, "--bogus"},
    // The leaderboard for this run: a server address, or "" for none; the last one counts.
    {{"--board", "http://127.0.0.1:8470"}, -1, -1, nullptr, "", "http://127.0.0.1:8470"},
    {{"game.krp", "--board", "https://board.example/k"}, -1, -1, "game.krp", "", "https://board.example/k"},
    {{"--board", "http://a", "--board", ""}, -1, -1, nullptr, "", ""},
    {{"--board"}, -1, -1, nullptr, "--board"},
    {{"--board", "board.example"}, -1, -1, nullptr, "--board board.example"},
    {{"--board", "ftp://board.example"}, -1, -1, nullptr, "--board ftp://board.example"},
    {{"--board", "http://a b"}, -1, -1, nullptr, "--board http://a b"},
};

std::string shown(const Case& c)
{
    std::string text = "krestal";
    for (const char* a : c.args)
        text += std::string(" ") + a;
    return text;
}

TEST(CommandLine, DisplayOptionsStandAnywhereAndABadArgumentIsNamed)
{
    for (const Case& c : CASES) {
        std::vector<char*> argv{const_cast<char*>("krestal")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        const CommandLine line = command_line_parse(int(argv.size()) - 1, argv.data());
        EXPECT_EQ(line.refused, c.refused) << shown(c);
        if (!line.refused.empty())
            continue; // start-up stops there: the rest is not used
        EXPECT_EQ(line.display.fullscreen, c.fullscreen) << shown(c);
        EXPECT_EQ(line.display.scale, c.scale) << shown(c);
        EXPECT_STREQ(line.replay, c.replay) << shown(c);
        EXPECT_STREQ(line.board, c.board) << shown(c);
    }
}

} // namespace
