// The krestal-replay program as a user runs it: exit codes and lines of verify, the JSON of info,
// render's GIF: its frame count at the chosen pace and a last frame equal to the game's own drawing, and
// render's videos and posters: the game's pictures and sound at its pace, read back by ffmpeg.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/playback.h"
#include "core/replay_check.h"
#include "game/replay_render.h"
#include "persist/replay_file.h"
#include "platform/log.h"
#include "support/forged_replay.h"
#include "support/golden.h"
#include "support/temp_dir.h"
#include "support/video_probe.h"

namespace {

const char* const GOLDENS[] = {"golden_game.krp", "bot_climb_100.krp", "bot_rejump.krp"};

struct ToolRun {
    int code;
    std::string out; // stdout and stderr
};

ToolRun run_tool(const std::string& args)
{
    const std::string command = std::string(KRESTAL_REPLAY_TOOL) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ToolRun r{-1, ""};
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The names in a folder, sorted.
std::vector<std::string> listing(const char* folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int count_lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

class KrestalReplayTest : public TempDirTest {
protected:
    static void SetUpTestSuite()
    {
        log_to_file = 0;
        set_uformat(U_ASCII); // before Allegro starts, as the game and the tool do
        TempDirTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char* name : GOLDENS) {
            const Bytes b = raw_bytes(golden_replay_path(name));
            ASSERT_FALSE(b.empty()) << name;
            write_bytes(name, b);
            Bytes damaged = b;
            damaged[REPLAY_HEADER_SIZE + REPLAY_STEP_SIZE * 3] ^= 0x40; // one run longer, the checksum stale
            write_bytes(std::string("damaged_") + name, damaged);
        }
        ASSERT_EQ(mkdir("folder.krp", 0755), 0);
        // The golden game changed and given a fitting checksum, as a cheat would.
        const Bytes golden = raw_bytes("golden_game.krp");
        write_bytes("no_end.krp",
                    forged(golden, [](Bytes& f) { forged_set_state(f, forged_get(f, REPLAY_AT_STEP_COUNT) - 1, 0); }));
        write_bytes("bragging.krp", forged(golden, [](Bytes& f) {
                        forged_set(f, REPLAY_AT_SCORE, forged_get(f, REPLAY_AT_SCORE) + 100);
                    }));
    }

    using Bytes = std::vector<unsigned char>;
};

TEST_F(KrestalReplayTest, VerifyExitsByTheWorstFileAndSaysOneLineForEach)
{
    struct Case {
        const char* files;
        int code;
        const char* says; // in the output
    };
    const Case cases[] = {
        {"golden_game.krp bot_climb_100.krp bot_rejump.krp", 0, "bot_rejump.krp: matches: score 655, floor 63"},
        {"damaged_golden_game.krp", 2, "damaged_golden_game.krp: unreadable: damaged: its checksum does not match"},
        {"damaged_bot_climb_100.krp", 2, "unreadable"},
        {"damaged_bot_rejump.krp", 2, "unreadable"},
        {"folder.krp", 2, "folder.krp: unreadable: cannot be read: it is a directory"},
        {"missing.krp", 2, "missing.krp: unreadable: cannot be read"},
        {"no_end.krp", 1, "no_end.krp: no end marker"},
        {"bragging.krp", 1, "bragging.krp: differs: score 145, floor 12, combo 5; its header says score 245"},
        {"golden_game.krp bragging.krp", 1, "golden_game.krp: matches"},
        {"bragging.krp folder.krp golden_game.krp", 2, "folder.krp: unreadable"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run_tool(std::string("verify ") + c.files);
        EXPECT_EQ(r.code, c.code) << c.files << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.files << "\n" << r.out;
        const std::string files = c.files;
        EXPECT_EQ(count_lines(r.out), 1 + int(std::count(files.begin(), files.end(), ' '))) << r.out;
    }
    EXPECT_EQ(run_tool("verify").code, 2);
    EXPECT_EQ(run_tool("check golden_game.krp").code, 2);
}

// Verifying on several threads says the same lines in the files' order and exits the same way, whatever
// the number of jobs; a number of jobs that is not one is refused.
TEST_F(KrestalReplayTest, VerifyOnSeveralJobsSaysWhatOneJobSays)
{
    const std::string files = "bot_climb_100.krp bragging.krp golden_game.krp bot_rejump.krp missing.krp "
                              "bot_climb_100.krp no_end.krp damaged_bot_rejump.krp golden_game.krp";
    const ToolRun one = run_tool("verify --jobs 1 " + files);
    EXPECT_EQ(one.code, 2);
    EXPECT_EQ(count_lines(one.out), 9) << one.out;
    for (const std::string jobs : {"-j 2", "--jobs 4", "--jobs 64", ""}) {
        const ToolRun many = run_tool("verify " + jobs + " " + files);
        EXPECT_EQ(many.code, one.code) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
    }
    for (const char* bad :
         {"--jobs 0 golden_game.krp", "--jobs x golden_game.krp", "golden_game.krp --jobs", "--jobs 2"})
        EXPECT_EQ(run_tool(std::string("verify ") + bad).code, 2) << bad;
}

TEST_F(KrestalReplayTest, InfoGivesEachFileItsJsonObject)
{
    const ToolRun r = run_tool("info golden_game.krp damaged_golden_game.krp no_end.krp folder.krp");
    EXPECT_EQ(r.code, 2);
    ASSERT_EQ(count_lines(r.out), 4) << r.out;
    EXPECT_NE(r.out.find("{\"file\":\"golden_game.krp\",\"name\":\"Gorvin\",\"date\":\"13 Dec 2026\",\"score\":145,"
                         "\"floor\":12,\"combo\":5,\"rejump\":false,\"seed\":518731871,\"steps\":143,"
                         "\"end_marker\":true,\"ticks\":843,\"checksum_valid\":true}\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"file\":\"damaged_golden_game.krp\",\"name\":\"Gorvin\""), std::string::npos);
    EXPECT_NE(r.out.find("\"checksum_valid\":false}\n"), std::string::npos);
    EXPECT_NE(r.out.find("\"end_marker\":false,\"ticks\":null"), std::string::npos);
    EXPECT_NE(r.out.find("{\"file\":\"folder.krp\",\"error\":\"cannot be read: it is a directory\"}"),
              std::string::npos);
    EXPECT_NE(run_tool("info bot_rejump.krp").out.find("\"rejump\":true"), std::string::npos);
    EXPECT_EQ(run_tool("info golden_game.krp bot_rejump.krp").code, 0);
    EXPECT_EQ(run_tool("info damaged_bot_rejump.krp").code, 1);
}

// A GIF read back: its frames' delays and its last picture as the viewer sees it, in RGB.
struct Animation {
    std::vector<int> delays;
    std::vector<unsigned char> last_rgb;
    int w = 0, h = 0;
};

bool read_gif(const char* path, Animation& a)
{
    int error = 0;
    GifFileType* g = DGifOpenFileName(path, &error);
    if (!g || DGifSlurp(g) != GIF_OK) {
        DGifCloseFile(g, &error);
        return false;
    }
    a.w = g->SWidth;
    a.h = g->SHeight;
    a.last_rgb.assign(size_t(a.w) * a.h * 3, 0);
    for (int i = 0; i < g->ImageCount; i++) {
        const SavedImage& im = g->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(g, i, &gcb);
        a.delays.push_back(gcb.DelayTime);
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : g->SColorMap;
        for (int y = 0; y < im.ImageDesc.Height; y++)
            for (int x = 0; x < im.ImageDesc.Width; x++) {
                const GifColorType& c = map->Colors[im.RasterBits[y * im.ImageDesc.Width + x]];
                unsigned char* p = &a.last_rgb[(size_t(im.ImageDesc.Top + y) * a.w + im.ImageDesc.Left + x) * 3];
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
            }
    }
    DGifCloseFile(g, &error);
    return true;
}

// The last frame of the same render drawn here, in RGB.
std::vector<unsigned char> last_frame_here(const Replay& replay, const ReplayRenderSettings& s)
{
    std::vector<unsigned char> rgb;
    replay_render(replay, s, [&](const ReplayFrame& f) {
        rgb.clear();
        for (int y = 0; y < f.picture->h; y++)
            for (int x = 0; x < f.picture->w; x++) {
                const RGB& c = f.palette[getpixel(f.picture, x, y)];
                for (unsigned char v : {c.r, c.g, c.b})
                    rgb.push_back(static_cast<unsigned char>((v << 2) | (v >> 4)));
            }
        return true;
    });
    return rgb;
}

TEST_F(KrestalReplayTest, RenderWritesTheGameAtItsPaceEndingOnTheGameOverPanel)
{
    const ToolRun r = run_tool("render golden_game.krp -o out.gif"); // half size, 25 frames a second
    ASSERT_EQ(r.code, 0) << r.out;
    Animation a;
    ASSERT_TRUE(read_gif("out.gif", a));
    EXPECT_EQ(a.w, 320);
    EXPECT_EQ(a.h, 240);
    // 843 ticks to the fall and 37 for the panel to rise, a frame every 2 ticks, and the first picture.
    Replay* replay = replay_load("golden_game.krp");
    ASSERT_NE(replay, nullptr);
    const int64_t last = replay_render_last_tick(*replay);
    EXPECT_EQ(last, 843 + PLAYBACK_PANEL_RISE_TICKS);
    EXPECT_EQ(int64_t(a.delays.size()), 1 + (last + 1) / 2);
    int64_t centiseconds = 0;
    for (size_t i = 0; i + 1 < a.delays.size(); i++)
        centiseconds += a.delays[i];
    EXPECT_EQ(centiseconds, last * 2) << "20 ms a tick";
    EXPECT_EQ(a.delays.back(), REPLAY_RENDER_HOLD_TICKS * 2);

    ReplayRenderSettings s;
    s.ticks_per_frame = 2;
    s.width = 320;
    s.height = 240;
    ASSERT_EQ(chdir(KRESTAL_GAME_DIR), 0);
    const char* problem = nullptr;
    ASSERT_TRUE(replay_render_open(nullptr, &problem)) << problem;
    const std::vector<unsigned char> expected = last_frame_here(*replay, s);
    replay_render_close();
    EXPECT_EQ(expected.size(), size_t(320 * 240 * 3));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_TRUE(expected == a.last_rgb) << "the GIF's last picture is the game's own last frame";
    replay_free(replay);
}

TEST_F(KrestalReplayTest, RenderTakesStandardInputAndOutputAndFitsLongGamesInFewerFrames)
{
    // As the leaderboard runs it: half size, 10 frames a second, at most 1500 frames.
    const std::string board = " --scale 0.5 --fps 10 --max-frames 1500";
    ASSERT_EQ(run_tool("render golden_game.krp -o file.gif" + board).code, 0);
    const ToolRun piped = run_tool("render - -o -" + board + " < golden_game.krp > piped.gif");
    EXPECT_EQ(piped.code, 0) << piped.out;
    EXPECT_TRUE(raw_bytes("piped.gif") == raw_bytes("file.gif")) << "standard output holds the GIF and nothing else";

    // 880 ticks at 10 frames a second would be 177 frames: 40 take 22 ticks each and still show it all.
    const ToolRun fitted = run_tool("render - -o fitted.gif --fps 10 --max-frames 40 < golden_game.krp");
    ASSERT_EQ(fitted.code, 0) << fitted.out;
    EXPECT_NE(fitted.out.find("fitted.gif: 41 frames at most 10 a second, 320x240"), std::string::npos) << fitted.out;
    Animation a;
    ASSERT_TRUE(read_gif("fitted.gif", a));
    EXPECT_EQ(a.delays.size(), 41u);
    int64_t centiseconds = 0;
    for (size_t i = 0; i + 1 < a.delays.size(); i++)
        centiseconds += a.delays[i];
    EXPECT_EQ(centiseconds, (843 + PLAYBACK_PANEL_RISE_TICKS) * 2) << "20 ms a tick";
}

TEST_F(KrestalReplayTest, RenderRefusesWhatItCannotDrawAndLeavesNothingBehind)
{
    struct Case {
        const char* args;
        int code;
        const char* says; // in the output
    };
    const Case cases[] = {
        {"render damaged_golden_game.krp -o a.gif", 2, "damaged_golden_game.krp: unreadable"},
        {"render folder.krp -o b.gif", 2, "folder.krp: unreadable"},
        {"render golden_game.krp -o no_such_dir/c.gif", 1, "no_such_dir/c.gif: No such file or directory"},
        {"render golden_game.krp -o d.gif --from-floor 13", 1, "d.gif: the character never reaches that floor"},
        {"render golden_game.krp -o e.gif --character nobody", 1, "no usable character of that name"},
        {"render golden_game.krp -o f.gif --game-dir folder.krp", 1, "data/data.dat cannot be loaded"},
        {"render golden_game.krp -o g.gif --fps 7", 2, "--fps: missing or unusable value"},
        {"render golden_game.krp -o h.gif --scale 9", 2, "--scale: missing or unusable value"},
        {"render golden_game.krp -o h.mp4 --scale 0", 2, "--scale: missing or unusable value"},
        {"render golden_game.krp -o h.mp4 --scale 5", 2, "--scale: missing or unusable value"},
        {"render golden_game.krp -o h.webm --scale 1.5", 2, "--scale: videos and posters take a whole number"},
        {"render golden_game.krp -o h.png --scale 0.5", 2, "--scale: videos and posters take a whole number"},
        {"render golden_game.krp -o h.avi", 2, "-o: the name ends in .gif, .mp4, .webm or .png"},
        {"render golden_game.krp -o mp4", 2, "-o: the name ends in"},
        {"render golden_game.krp -o h.mp4 --quality 52", 2, "--quality: 0 to 51 for MP4"},
        {"render golden_game.krp -o h.webm --quality 64", 2, "--quality: missing or unusable value"},
        {"render golden_game.krp -o h.mp4 --speed 9", 2, "--speed: missing or unusable value"},
        {"render golden_game.krp -o h.mp4 --fps 25", 2, "--fps and --max-frames are for GIF pictures"},
        {"render golden_game.krp -o h.mp4 --tick 5", 2, "--tick is for posters"},
        {"render golden_game.krp -o h.gif --mute", 2, "are for videos and posters"},
        {"render golden_game.krp -o h.png --tick 100000", 1, "h.png: the game has no tick 100000"},
        {"render golden_game.krp -o no_such_dir/c.mp4", 1, "no_such_dir/c.mp4: No such file or directory"},
        {"render golden_game.krp -o no_such_dir/c.png", 1, "no_such_dir/c.png: No such file or directory"},
        // No picture without a name for it: refused with the usage, before anything is read or drawn.
        {"render golden_game.krp", 2, "usage: krestal-replay"},
        {"render golden_game.krp -o ''", 2, "-o: missing or unusable value"},
        {"render golden_game.krp -o j.gif --max-frames 0", 2, "--max-frames: missing or unusable value"},
        {"render - -o k.gif < /dev/null", 2, "-: unreadable: not a replay file: it is empty"},
        {"render - -o l.gif < too_long.krp", 2, "-: unreadable: not a replay file: it is larger than any replay"},
        {"render - -o m.gif < damaged_golden_game.krp", 2, "-: unreadable: damaged: its checksum does not match"},
    };
    write_bytes("too_long.krp", Bytes(REPLAY_FILE_MAX_BYTES + 1, 0));
    ASSERT_EQ(symlink("target.txt", "i.gif.part"), 0); // a link planted where the part file goes
    ASSERT_EQ(symlink("target.txt", "i.mp4.part"), 0);
    write_text("target.txt", "kept");
    const std::vector<std::string> before = listing(".");
    for (const Case& c : cases) {
        const ToolRun r = run_tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(listing("."), before) << c.args << ": a file or folder was left behind";
    }
    EXPECT_EQ(run_tool("render golden_game.krp -o i.gif").code, 1);
    EXPECT_EQ(run_tool("render golden_game.krp -o i.mp4").code, 1);
    EXPECT_EQ(raw_bytes("target.txt"), Bytes({'k', 'e', 'p', 't'}));
}

// The golden game at full size as a video of each kind, at the default quality and speed: the GIF's
// pictures of the same ticks (sampled), the game's pace with the last frame held, the sound.
TEST_F(KrestalReplayTest, RenderWritesVideosThatShowAndSoundTheGameAtItsPace)
{
    ASSERT_EQ(run_tool("render golden_game.krp -o full.gif --scale 1 --fps 50").code, 0);
    const int64_t last = 843 + PLAYBACK_PANEL_RISE_TICKS;
    const std::string every_100 = "not(mod(n,100))"; // the hold's frame is the GIF's last
    const auto gif = decoded_rgb("full.gif", every_100, 640, 480);
    ASSERT_EQ(gif.size(), size_t(last / 100 + 1));
    struct Case {
        const char* file;
        const char* streams;
    };
    const Case cases[] = {
        {"game.mp4", "codec_name=h264|width=640|height=480|r_frame_rate=50/1\ncodec_name=aac|r_frame_rate=0/0\n"},
        {"game.webm", "codec_name=vp9|width=640|height=480|r_frame_rate=50/1\ncodec_name=opus|r_frame_rate=0/0\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run_tool(std::string("render - --scale 1 -o ") + c.file + " < golden_game.krp");
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(std::string(c.file) + ": 1030 frames at 50 a second, 640x480"), std::string::npos)
            << r.out;
        EXPECT_EQ(count_lines(r.out), 1) << "off a terminal, the summary alone:\n" << r.out;
        EXPECT_EQ(probe(c.file, "stream=codec_name,width,height,r_frame_rate"), c.streams);
        // Every tick to the panel's rise a frame, the last one held REPLAY_RENDER_HOLD_TICKS.
        EXPECT_NEAR(probe_duration(c.file), double(last + REPLAY_RENDER_HOLD_TICKS) / 50, 0.02) << c.file;
        const auto video = decoded_rgb(c.file, every_100, 640, 480);
        ASSERT_EQ(video.size(), gif.size() + (last + REPLAY_RENDER_HOLD_TICKS - 1) / 100 - last / 100) << c.file;
        for (size_t i = 0; i < gif.size(); i++)
            EXPECT_GE(psnr(video[i], gif[i]), 28.0) << c.file << ": frame " << i * 100;
        EXPECT_GT(loudest_db(c.file), -20.0) << c.file << ": the game's music and sounds are heard";
    }
    const ToolRun mute = run_tool("render golden_game.krp --scale 1 --from-floor 11 --mute -o quiet.mp4");
    EXPECT_NE(mute.out.find("quiet.mp4: "), std::string::npos) << mute.out;
    EXPECT_EQ(probe("quiet.mp4", "stream=codec_name"), "codec_name=h264\n");
}

// Enlarged twice by default, every game pixel a sharp 2x2 square: neighbours inside a square match far
// more closely than neighbours across squares' edges (a smoothed enlargement blurs them alike).
TEST_F(KrestalReplayTest, RenderEnlargesVideosAndPostersTwiceWithSharpPixels)
{
    const ToolRun r = run_tool("render golden_game.krp --from-floor 11 --speed 8 -o big.mp4");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(probe("big.mp4", "stream=width,height").rfind("width=1280|height=960\n", 0), 0u);
    const auto frames = decoded_rgb("big.mp4", "eq(n,40)", 1280, 960);
    ASSERT_EQ(frames.size(), 1u);
    double inside = 0, across = 0;
    for (size_t y = 0; y < 960; y++)
        for (size_t x = 0; x + 2 < 1280; x += 2) {
            const unsigned char* p = &frames[0][(y * 1280 + x) * 3];
            for (int k = 0; k < 3; k++) {
                inside += std::abs(p[k] - p[k + 3]);
                across += std::abs(p[k + 3] - p[k + 6]);
            }
        }
    EXPECT_LT(inside * 4, across) << "inside " << inside << ", across " << across;

    // The poster from standard input, also twice the size: by default the best combo's praise, and at
    // --tick 0 the GIF's first picture enlarged.
    const ToolRun poster = run_tool("render - -o best.png < golden_game.krp");
    ASSERT_EQ(poster.code, 0) << poster.out;
    EXPECT_NE(poster.out.find("best.png: tick "), std::string::npos) << poster.out;
    EXPECT_NE(poster.out.find(", 1280x960"), std::string::npos) << poster.out;
    ASSERT_EQ(run_tool("render golden_game.krp -o first.png --tick 0 --scale 1").code, 0);
    ASSERT_EQ(run_tool("render golden_game.krp -o first.gif --scale 1 --fps 50").code, 0);
    EXPECT_TRUE(decoded_rgb("first.png", "1", 640, 480) == decoded_rgb("first.gif", "eq(n,0)", 640, 480));
}

// On a terminal (here one made by script(1)), a line of frames done and time left, redrawn in place and
// ended before the summary; the same for a GIF, counted in its own frames.
TEST_F(KrestalReplayTest, RenderShowsItsProgressOnATerminal)
{
    struct Case {
        const char* args;
        const char* progress; // in the line
        const char* summary;
    };
    const Case cases[] = {
        {"-o t.mp4 --scale 1 --speed 8", " of 1030 frames, 0:", "t.mp4: 1030 frames"},
        {"-o t.gif --scale 1 --fps 50", " of 881 frames, 0:", "t.gif: 881 frames"},
    };
    for (const Case& c : cases) {
        const std::string command = std::string(KRESTAL_REPLAY_TOOL) + " render golden_game.krp " + c.args;
        const std::string out = command_output("script -qec '" + command + "' /dev/null");
        const std::size_t progress = out.find(c.progress), summary = out.find(c.summary);
        ASSERT_NE(summary, std::string::npos) << out;
        EXPECT_LT(progress, summary) << out;
        EXPECT_EQ(out[0], '\r') << out;
        EXPECT_EQ(out.substr(summary - 7, 7), "left \r\n") << "the line ends before the summary:\n" << out;
    }
}

} // namespace
