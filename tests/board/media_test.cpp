// The board's media come from the replay tool run as a child: the replay goes in on its standard input,
// the GIF comes back on its standard output and a video or poster in a file of a folder the board made
// and removes, the command line never depends on the replay, and a tool that fails, is missing, or
// writes something else or too much fails the render with its reason. Stand-in tools are small scripts.
#include "board/media.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>
#include <string>

#include "support/temp_folder.h"

namespace {

class MediaTest : public TempFolderTest {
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
    static bool make(const MediaTool& t, const Bytes& replay, Bytes& gif, std::string& problem,
                     MediaKind kind = MEDIA_GIF)
    {
        return media_maker(t)(kind, replay, gif, problem);
    }
};

// The stand-in keeps its arguments and input and answers with the input framed as a GIF would be.
constexpr char ECHO_TOOL[] =
    "printf '%s\\n' \"$@\" > args.txt\ncat > input.bin\nprintf GIF89a\ncat input.bin\nprintf ';'\n";

TEST_F(MediaTest, TheReplayGoesInOnStandardInputAndTheCommandLineIsFixed)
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

// The stand-in writes the file named after -o: the replay it read, framed by the kind's extension.
constexpr char FILE_TOOL[] = "printf '%s\\n' \"$@\" > args.txt\necho \"$4\" > out.txt\n"
                             "{ echo \"${4##*.}\"; cat; } > \"$4\"\n";

TEST_F(MediaTest, VideosAndPostersAreWrittenToAFileOfTheBoardsOwnAndTakenFromThere)
{
    struct Case {
        MediaKind kind;
        const char* args; // as the tool saw them, one a line
    };
    const Case cases[] = {
        {MEDIA_MP4, "render\n-\n-o\n(/[^\n]+/krestal-board-\\w{6}/video\\.mp4)\n--scale\n1\n"},
        {MEDIA_PNG, "render\n-\n-o\n(/[^\n]+/krestal-board-\\w{6}/poster\\.png)\n--scale\n1\n"},
    };
    const std::string path = tool("file-tool", FILE_TOOL);
    const Bytes replay = {'K', 'R', 'P', '\n', 0, '$', '('};
    for (const Case& c : cases) {
        Bytes out;
        std::string problem;
        ASSERT_TRUE(make({path, ""}, replay, out, problem, c.kind)) << problem;
        const std::string extension = MEDIA_KINDS[c.kind].name;
        EXPECT_EQ(std::string(out.begin(), out.end()), extension + "\n" + std::string(replay.begin(), replay.end()));
        std::smatch m;
        const std::string args = read_text("args.txt");
        ASSERT_TRUE(std::regex_match(args, m, std::regex(c.args))) << args;
        const std::string written = m[1].str();
        EXPECT_EQ(access(written.c_str(), F_OK), -1) << "the file is removed";
        EXPECT_EQ(access(written.substr(0, written.rfind('/')).c_str(), F_OK), -1) << "and its folder";
    }
}

TEST_F(MediaTest, AFileThatIsNoOrdinaryFileOrTooLargeFailsTheRender)
{
    struct Case {
        const char* body; // the tool's script; $4 is the file the board reads
        const char* says;
    };
    const Case cases[] = {
        {"cat > /dev/null\nln -s /etc/passwd \"$4\"\n", "the replay tool wrote no poster"},
        {"cat > /dev/null\nmkdir \"$4\"\n", "the replay tool wrote no poster"},
        {"cat > /dev/null\n: > \"$4\"\n", "the replay tool wrote no poster"},
        {"cat > /dev/null\nhead -c 9000000 /dev/zero > \"$4\"\nsleep 5\n", "the poster grew too large"},
        {"cat > /dev/null\necho png > \"$4\"\nexit 1\n", "the replay tool failed with exit status 1"},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string problem;
        EXPECT_FALSE(make({tool("bad-file", c.body), ""}, Bytes(10, 'x'), out, problem, MEDIA_PNG)) << c.body;
        EXPECT_EQ(problem, c.says) << c.body;
    }
}

TEST_F(MediaTest, AToolThatFailsOrIsMissingFailsTheRenderWithItsReason)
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

TEST_F(MediaTest, TheToolIsTakenFromBesideTheBoardElseFromItsGameFolder)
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
        EXPECT_EQ(media_find_tool(dir + "/" + c.board_dir), dir + "/" + c.found) << c.board_dir;
}

} // namespace
