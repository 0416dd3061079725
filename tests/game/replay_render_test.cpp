// Drawing a replay headless with the game's data: the frames at the chosen pace, the game-over panel
// in the last one, starting on a floor, scaling, and a sink that stops the render.
#include "game/replay_render.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/playback.h"
#include "core/replay_check.h"
#include "game/setup.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "support/golden.h"
#include "support/headless_render.h"

namespace {

class ReplayRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        headless_render_open();
        golden = replay_load(golden_replay_path("golden_game.krp").c_str());
        ASSERT_NE(golden, nullptr);
    }
    static void TearDownTestSuite()
    {
        replay_free(golden);
        replay_render_close();
    }

    struct Seen {
        std::vector<int64_t> ticks;
        std::vector<int> shown;
        BITMAP* first = nullptr; // copies of the first and the last frame
        BITMAP* last = nullptr;
        ~Seen()
        {
            destroy_bitmap(first);
            destroy_bitmap(last);
        }
    };

    static ReplayRenderResult render(const ReplayRenderSettings& s, Seen& seen)
    {
        return replay_render(*golden, s, [&](const ReplayFrame& f) {
            seen.ticks.push_back(f.tick);
            seen.shown.push_back(f.ticks_shown);
            BITMAP*& copy = seen.first ? seen.last : seen.first;
            if (!copy)
                copy = create_bitmap_ex(8, f.picture->w, f.picture->h);
            blit(f.picture, copy, 0, 0, 0, 0, f.picture->w, f.picture->h);
            return true;
        });
    }

    static Replay* golden;
};
Replay* ReplayRenderTest::golden = nullptr;

// Share of the panel's own pixels that the frame shows unchanged where the risen panel stands.
double panel_share(BITMAP* frame)
{
    BITMAP* panel = gd_bitmap(gd::GAME_OVER_PANEL);
    const int px = 320 - panel->w / 2, py = 480 - 305; // `dead` stops growing at 305
    int own = 0, same = 0;
    for (int y = 0; y < panel->h; y++)
        for (int x = 0; x < panel->w; x++) {
            const int c = getpixel(panel, x, y);
            if (c == 0)
                continue;
            own++;
            same += getpixel(frame, px + x, py + y) == c;
        }
    return own ? double(same) / own : 0;
}

TEST_F(ReplayRenderTest, FramesFollowTheChosenPaceToTheRisenGameOverPanel)
{
    const int64_t fall = replay_check(*golden).fall_tick;
    const int64_t last = fall + PLAYBACK_PANEL_RISE_TICKS;
    ASSERT_EQ(replay_render_last_tick(*golden), last);
    for (int every : {1, 2, 5}) {
        ReplayRenderSettings s;
        s.ticks_per_frame = every;
        Seen seen;
        ASSERT_EQ(render(s, seen), REPLAY_RENDER_DONE) << every;
        // The picture before the first tick, one every `every` ticks, and the last tick.
        EXPECT_EQ(int64_t(seen.ticks.size()), 1 + (last + every - 1) / every) << every;
        EXPECT_EQ(seen.ticks.front(), 0);
        EXPECT_EQ(seen.ticks.back(), last);
        int64_t shown = 0;
        for (size_t i = 0; i + 1 < seen.ticks.size(); i++) {
            EXPECT_EQ(seen.ticks[i] + seen.shown[i], seen.ticks[i + 1]) << every << " frame " << i;
            shown += seen.shown[i];
        }
        EXPECT_EQ(shown, last) << "the frames together last as long as the game";
        EXPECT_EQ(seen.shown.back(), REPLAY_RENDER_HOLD_TICKS);
        EXPECT_GT(panel_share(seen.last), 0.8) << every;
        EXPECT_LT(panel_share(seen.first), 0.2) << every;
    }
}

// A cap on the frames widens the pace only as far as the whole game needs to fit, never below the pace asked for.
TEST_F(ReplayRenderTest, AFrameCapWidensThePaceToFitTheWholeGame)
{
    const int64_t last = replay_render_last_tick(*golden);
    struct Case {
        int every, cap;
        int64_t paced; // ticks per frame the render keeps
    };
    const Case cases[] = {
        {2, int(last), 2}, {1, 10, (last + 9) / 10}, {1, int(last / 3), (last + last / 3 - 1) / (last / 3)}};
    for (const Case& c : cases) {
        ReplayRenderSettings s;
        s.ticks_per_frame = c.every;
        s.max_frames = c.cap;
        Seen seen;
        ASSERT_EQ(render(s, seen), REPLAY_RENDER_DONE) << c.cap;
        EXPECT_EQ(int64_t(seen.ticks.size()), 1 + (last + c.paced - 1) / c.paced) << c.cap;
        EXPECT_EQ(seen.ticks.back(), last) << c.cap;
    }
}

TEST_F(ReplayRenderTest, StartsOnTheChosenFloorAndStretchesToTheChosenSize)
{
    ReplayRenderSettings s;
    s.ticks_per_frame = 2;
    s.from_floor = 10;
    s.width = 320;
    s.height = 240;
    Seen seen;
    ASSERT_EQ(render(s, seen), REPLAY_RENDER_DONE);
    ASSERT_FALSE(seen.ticks.empty());
    EXPECT_GT(seen.ticks.front(), 0);
    EXPECT_EQ(seen.ticks.back(), replay_render_last_tick(*golden));
    EXPECT_EQ(seen.last->w, 320);
    EXPECT_EQ(seen.last->h, 240);

    s.from_floor = golden->floor + 1;
    Seen none;
    EXPECT_EQ(render(s, none), REPLAY_RENDER_FLOOR_NOT_REACHED);
    EXPECT_TRUE(none.ticks.empty());
}

TEST_F(ReplayRenderTest, ASinkThatRefusesStopsTheRenderAndTheGameStateIsGivenBack)
{
    int frames = 0;
    ReplayRenderSettings s;
    EXPECT_EQ(replay_render(*golden, s, [&](const ReplayFrame&) { return ++frames < 3; }), REPLAY_RENDER_STOPPED);
    EXPECT_EQ(frames, 3);
    // The stopped playback gave the game's state back: a check still matches.
    EXPECT_EQ(replay_check(*golden).verdict, REPLAY_MATCHES);
    EXPECT_EQ(current_replay, nullptr);
}

// FNV-1a over a frame's pixels and the colours it is shown in.
uint64_t frame_hash(const ReplayFrame& f)
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned byte) { h = (h ^ byte) * 1099511628211ull; };
    for (int y = 0; y < f.picture->h; y++)
        for (int x = 0; x < f.picture->w; x++)
            mix(unsigned(f.picture->line[y][x]));
    for (int c = 0; c < PAL_SIZE; c++) {
        mix(f.palette[c].r);
        mix(f.palette[c].g);
        mix(f.palette[c].b);
    }
    return h;
}

// Every 25th tick of the golden games, at full size with every eye candy on, hashed; the table under
// tests/golden/ was written from the game as it drew before its state became a value. A render draws the
// same pictures every time: the sparks' seed follows from the replay.
TEST_F(ReplayRenderTest, TheGoldenGamesDrawTheSamePicturesAsBefore)
{
    const std::string table = golden_file_path("replay_frames.txt");
    std::ostringstream drawn;
    const int eye_candy = options.eye_candy;
    options.eye_candy = 0;
    for (const char* name : {"golden_game.krp", "bot_climb_100.krp", "bot_rejump.krp"}) {
        Replay* replay = replay_load(golden_replay_path(name).c_str());
        ASSERT_NE(replay, nullptr) << name;
        ReplayRenderSettings s;
        s.ticks_per_frame = 25;
        const ReplayRenderResult result = replay_render(*replay, s, [&](const ReplayFrame& f) {
            drawn << name << ' ' << f.tick << ' ' << std::hex << frame_hash(f) << std::dec << '\n';
            return true;
        });
        EXPECT_EQ(result, REPLAY_RENDER_DONE) << name;
        replay_free(replay);
    }
    options.eye_candy = eye_candy;
    if (golden_rewrite_requested())
        std::ofstream(table) << drawn.str();
    std::ifstream in(table);
    ASSERT_TRUE(in) << table;
    std::istringstream got(drawn.str());
    std::string want_line, got_line;
    int lines = 0;
    while (std::getline(in, want_line)) {
        ASSERT_TRUE(std::getline(got, got_line)) << "fewer frames than " << table;
        EXPECT_EQ(got_line, want_line) << "frame " << lines;
        lines++;
    }
    EXPECT_FALSE(std::getline(got, got_line)) << "more frames than " << table;
    EXPECT_GT(lines, 300);
}

} // namespace
