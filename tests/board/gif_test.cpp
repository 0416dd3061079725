// The board's GIFs come from the replay tool run as a child: the replay goes in on its standard input,
// the GIF comes back on its standard output, the command line never depends on the replay, and a tool
// that fails or is missing fails the render with its reason. Stand-in tools here are small scripts.
#include "board/gif.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "support/temp_folder.h"

namespace {

class GifTest : public TempFolderTest {
protected:
    // A tool that ends before taking its input would otherwise end the test, as it would a board that
    // did not ignore SIGPIPE (krestal-board does).
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    // An executable script `name` in the test's folder; its path.
    std::string tool(const std::string& name, const std::string& body)
    {
        write_text(name, "#!/bin/sh\n" + body);
        EXPECT_EQ(chmod(name.c_str(), 0755), 0);
        return dir + "/" + name;
    }

    // Runs the maker once; false with `problem` as it said.
    static bool make(const GifTool& t, const Bytes& replay, Bytes& gif, std::string& problem)
    {
        return gif_maker(t)(replay, gif, problem);
    }
};

// The stand-in keeps its arguments and input and answers with the input framed as a GIF would be.
constexpr char ECHO_TOOL[] =
    "printf '%s\\n' \"$@\" > args.txt\ncat > input.bin\nprintf GIF89a\ncat input.bin\nprintf ';'\n";

TEST_F(GifTest, TheReplayGoesInOnStandardInputAndTheCommandLineIsFixed)
{
    const std::string fixed = "render\n-\n-o\n-\n--scale\n0.5\n--fps\n10\n--max-frames\n1500\n";
    struct Case {
        std::string game_dir;
        std::string replay; // words a shell would act on change nothing
        std::string args;   // as the tool saw them, one a line
    };
    const Case cases[] = {
        {"", "KRP\x01; touch pwned $(touch pwned) `touch pwned`", fixed},
        {"/srv/krestal game", std::string("\0\n-o /tmp/x --game-dir /", 24), fixed + "--game-dir\n/srv/krestal game\n"},
    };
    const std::string path = tool("echo-tool", ECHO_TOOL);
    for (const Case& c : cases) {
        const Bytes replay(c.replay.begin(), c.replay.end());
        Bytes gif;
        std::string problem;
        ASSERT_TRUE(make({path, c.game_dir}, replay, gif, problem)) << problem;
        EXPECT_EQ(read_text("args.txt"), c.args);
        EXPECT_EQ(raw_bytes("input.bin"), replay);
        EXPECT_EQ(std::string(gif.begin(), gif.end()), "GIF89a" + c.replay + ";");
        EXPECT_EQ(access("pwned", F_OK), -1);
    }
}

TEST_F(GifTest, AToolThatFailsOrIsMissingFailsTheRenderWithItsReason)
{
    struct Case {
        std::string path;
        const char* says; // in the problem
    };
    const Case cases[] = {
        {tool("fails", "cat > /dev/null\nprintf GIF89a\nexit 3\n"), "the replay tool failed with exit status 3"},
        {tool("silent", "cat > /dev/null\n"), "the replay tool wrote no GIF"},
        {tool("killed", "kill -9 $$\n"), "the replay tool was ended by signal 9"},
        {dir + "/missing/krestal-replay", "missing/krestal-replay cannot be started: No such file or directory"},
        {tool("not-a-program.txt", "") + "/", "cannot be started"},
    };
    for (const Case& c : cases) {
        Bytes gif;
        std::string problem;
        EXPECT_FALSE(make({c.path, ""}, Bytes(100, 'x'), gif, problem)) << c.path;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.path << ": " << problem;
    }
}

TEST_F(GifTest, TheToolIsTakenFromBesideTheBoardElseFromItsGameFolder)
{
    ASSERT_EQ(mkdir("both", 0755), 0);
    ASSERT_EQ(mkdir("both/game", 0755), 0);
    ASSERT_EQ(mkdir("in_game", 0755), 0);
    ASSERT_EQ(mkdir("in_game/game", 0755), 0);
    ASSERT_EQ(mkdir("none", 0755), 0);
    tool("both/krestal-replay", "");
    tool("both/game/krestal-replay", "");
    tool("in_game/game/krestal-replay", "");
    write_text("none/krestal-replay", ""); // not executable
    struct Case {
        const char* board_dir;
        const char* found;
    };
    const Case cases[] = {
        {"both/", "both/krestal-replay"},
        {"in_game/", "in_game/game/krestal-replay"},
        {"none/", "none/krestal-replay"}, // named in the warning and in each failed render
    };
    for (const Case& c : cases)
        EXPECT_EQ(gif_find_tool(dir + "/" + c.board_dir), dir + "/" + c.found) << c.board_dir;
}

} // namespace
