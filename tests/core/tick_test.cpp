// One tick of a game: setup, scrolling, hurry-ups, rows, death and splat, milestones, edge calls,
// and whole scripted games that must play back identically and match their golden results.
#include "core/tick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_script.h"
#include "core/cue_recorder.h"
#include "core/landing.h"
#include "core/scoring.h"
#include "support/golden.h"

namespace {

// Each test starts a recorded game from seed 5 with ReJump off and cues captured, so a test can
// ask on which ticks a cue came through cue_recorder_ticks; TearDown ends the script, and tests
// that need a fresh game begin recording again inside their loops.
class TickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cue_recorder_start(game);
        script_begin_recording(game, 5, 0);
    }
    void TearDown() override { script_end(game); }
    // The input goes through script_tick_input, the same path a playback uses, where the held bits
    // are polled but do not steer the game.
    void run(InputBits bits = 0, int eye_candy = 0) { tick_run(game, script_tick_input(game, bits, eye_candy)); }
    // Keeps the character in mid-air in the middle of the screen, so that only the clocks matter.
    void run_hovering()
    {
        player.y = 300.0;
        player.vy = 0.0;
        player.jump_state = 1;
        // With vy 0 in the rising state the move leaves y at 300, so neither the climbing push nor
        // a landing changes anything from tick to tick.
        run();
    }
    Game game{};
    Player& player = game.player;
    TowerLayout& tower = game.tower;
    PlayState& play_state = game.play;
};

} // namespace

TEST_F(TickTest, SetupSeedsRecordsAndPlacesTheCharacter)
{
    // Repeats the draws that script_begin_recording makes for seed 5: first the one that seeds the
    // sparkles, taken modulo TICK_SPARKLE_SEEDS, then the tower seed kept in the record.
    std::srand(5);
    int own = std::rand();
    int seed = std::rand();
    ASSERT_NE(game.replay.record, nullptr);
    EXPECT_EQ(game.replay.recording, 1);
    EXPECT_EQ(game.replay.record->seed, seed);
    DecorRandom expected{};
    random_seed(expected, own % TICK_SPARKLE_SEEDS);
    // Beginning again with seed 5 repeats the same two draws, so the sparkle state still matches
    // while ReJump now reads 1 in both the game and its record.
    script_begin_recording(game, 5, 1);
    EXPECT_EQ(game.sparkle.state, expected.state);
    EXPECT_EQ(game.replay.rejump, 1);
    EXPECT_EQ(game.replay.record->rejump, 1);
    // The character starts on the ground floor in slot 2 at y 431, one pixel above the surface at
    // 432 that tower_platform_at reports.
    EXPECT_EQ(player.x, 200.0);
    EXPECT_EQ(player.y, 431.0);
    EXPECT_EQ(player.vx, 0.001);
    EXPECT_EQ(player.jump_state, 0);
    EXPECT_EQ(player.jump_latch, 1);
    EXPECT_EQ(tower.rows[2].number, 1);
    EXPECT_EQ(tower.rows[31].number, 30);
    // A scroll speed of -1 means the tower has not started to move by itself; the first milestone
    // is floor 50.
    EXPECT_EQ(play_state.scroll_speed, -1);
    EXPECT_EQ(play_state.milestone, 50);

    // A playback takes seed and ReJump from the record, whatever rand did in between.
    Replay* r = replay_create(4);
    r->seed = seed;
    r->rejump = 0;
    // The playback must rebuild the tower from r->seed alone, so a copy of the recorded tower is
    // kept and rand is disturbed before each setup.
    TowerLayout recorded = tower;
    std::srand(999);
    script_begin_playback(game, r);
    EXPECT_EQ(game.replay.recording, 0);
    EXPECT_EQ(game.replay.rejump, 0);
    EXPECT_EQ(std::memcmp(&tower, &recorded, sizeof tower), 0);
    std::srand(1);
    tick_setup_playback(game, r, 3);
    EXPECT_EQ(game.replay.record, r);
    EXPECT_EQ(std::memcmp(&tower, &recorded, sizeof tower), 0);
}

// Standing on the ground floor the tower never moves; once the view is past 100 pixels it moves by
// itself, one pixel in every odd tick, carrying the character down with its platform.
TEST_F(TickTest, TheTowerMovesByItselfOnlyPastAHundredPixels)
{
    // Each case starts a fresh recording, sets the scroll and runs a number of ticks with no
    // input.
    struct Case {
        const char* what;
        int scroll; // at the start
        int ticks;
        int scroll_after;
        int speed;
        int clocks; // hurry and HUD clock
        double y;
    };
    // From scroll 112, 41 ticks move the tower on the odd ticks 1, 3, ..., 41, which is 21 pixels,
    // giving 133; the standing character is carried from y 431 to 452. At scroll 0 nothing moves
    // in 3000 ticks, the speed stays -1 and the clocks stay at 0.
    const Case cases[] = {
        {"standing still", 0, 3000, 0, -1, 0, 431.0},
        {"past 100 (phase 0: the ground's surface still at 432), tick 1 is odd", 112, 1, 113, 0, 1, 432.0},
        {"every other tick", 112, 41, 133, 0, 41, 452.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_begin_recording(game, 5, 0);
        tower.scroll = c.scroll;
        for (int t = 0; t < c.ticks; ++t)
            run();
        EXPECT_EQ(tower.scroll, c.scroll_after);
        EXPECT_EQ(play_state.scroll_speed, c.speed);
        EXPECT_EQ(play_state.hurry_clock, c.clocks);
        EXPECT_EQ(play_state.hud_clock, c.clocks);
        EXPECT_EQ(player.y, c.y);
        EXPECT_EQ(player.floor, 0);
        EXPECT_EQ(player.jump_state, 0);
    }
}

TEST_F(TickTest, HurryUpsEveryThirtySecondsThenTheClocksRunBack)
{
    // A scroll past 100 makes the tower move from the first tick, which starts both clocks.
    tower.scroll = 101;
    for (int t = 0; t < 7600; ++t)
        run_hovering();
    std::vector<int> clocks;
    for (const HeardCue& h : cue_recorder_heard) {
        if (h.cue == CUE_HURRY_UP)
            clocks.push_back(h.hurry_clock);
    }
    // The hurry-ups come 1500 ticks apart; five are heard in 7600 ticks, and each tick with a
    // hurry-up also rings.
    EXPECT_EQ(clocks, (std::vector<int>{1501, 3001, 4501, 6001, 7501}));
    EXPECT_EQ(cue_recorder_ticks(CUE_RING), cue_recorder_ticks(CUE_HURRY_UP));
    // After the fifth hurry-up the tower moves 5 pixels in every tick, and from then on each tick
    // takes 44 off both clocks instead of counting them up.
    EXPECT_EQ(play_state.scroll_speed, 5);
    int hud = play_state.hud_clock, hurry = play_state.hurry_clock;
    int scroll = tower.scroll;
    run_hovering();
    EXPECT_EQ(play_state.hud_clock, hud - 44);
    EXPECT_EQ(play_state.hurry_clock, hurry - 44);
    EXPECT_EQ(tower.scroll, scroll + 5);
    for (int t = 0; t < 3000; ++t)
        run_hovering();
    // 3000 more ticks of running the clocks back bring no sixth hurry-up.
    EXPECT_EQ(cue_recorder_ticks(CUE_HURRY_UP).size(), 5u);
}

// The tick's scroll step is the tower's own speed plus the climbing push for the character's
// height, so y -5 with speed 5 gives 5 + 13 = 18. A row is added when the scroll crosses a
// multiple of 16, and never more than one: 126 + 18 = 144 passes both 128 and 144 yet adds one
// row, 112 + 15 = 127 adds none, and 113 + 15 = 128 adds one.
TEST_F(TickTest, ScrollStepsAddOneRowAtMost)
{
    struct Case {
        double y;   // the character's feet
        int speed;  // the tower's own speed
        int scroll; // at the start of the tick
        int step;
        int rows_added;
    };
    // clang-format off
    const Case cases[] = {
        {-5.0, 5, 112, 18, 1}, {-5.0, 5, 126, 18, 1}, {-5.0, 4, 126, 17, 1}, {-5.0, 3, 112, 16, 1},
        {10.0, 5, 112, 15, 0}, {10.0, 5, 113, 15, 1}, {150.0, 1, 127, 2, 1},  {150.0, 1, 120, 2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        script_begin_recording(game, 5, 0);
        tower.scroll = c.scroll;
        play_state.scroll_speed = c.speed;
        play_state.hurry_index = 5;
        player.y = c.y;
        player.jump_state = 1;
        // The top slot's row number before the tick; its rise after the tick is the number of rows
        // added.
        int top = tower.rows[TOWER_ROWS - 1].number;
        run();
        EXPECT_EQ(play_state.tick_scroll, c.step) << c.y << " " << c.scroll;
        EXPECT_EQ(tower.scroll, c.scroll + c.step);
        EXPECT_EQ(tower.rows[TOWER_ROWS - 1].number - top, c.rows_added) << c.y << " " << c.scroll;
    }
}

// The climbing push at both edges of every band; the tower has not started to move by itself.
TEST_F(TickTest, ClimbingPushFollowsTheCharactersHeight)
{
    struct Case {
        double y; // the character's feet after its move
        int push;
    };
    // Just under each band edge, so each case checks that a band includes its lower y and the next
    // band begins right above it.
    const double below = 1e-9;
    // clang-format off
    const Case cases[] = {
        {479.0, 0},          {160.0, 0},          {160.0 - below, 1}, {140.0, 1},
        {140.0 - below, 2},  {120.0, 2},          {120.0 - below, 3}, {100.0, 3},
        {100.0 - below, 4},  {80.0, 4},           {80.0 - below, 5},  {60.0, 5},
        {60.0 - below, 6},   {40.0, 6},           {40.0 - below, 8},  {20.0, 8},
        {20.0 - below, 10},  {0.0, 10},           {0.0 - below, 13},  {-500.0, 13},
    };
    // clang-format on
    for (const Case& c : cases) {
        script_begin_recording(game, 5, 0);
        player.y = c.y;
        player.vy = 0.0; // rising at its peak: the move leaves y where it is
        player.jump_state = 1;
        run();
        EXPECT_EQ(play_state.tick_scroll, c.push) << c.y;
        EXPECT_EQ(tower.scroll, c.push) << c.y;
        // The push scrolls the tower and moves the character down by the same number of pixels, so
        // it keeps its place on the tower.
        EXPECT_EQ(player.y, c.y + c.push) << c.y;
    }
}

TEST_F(TickTest, SplatComesFiveTicksPerFloorAfterTheFall)
{
    struct Case {
        int floor;
        int ticks_after_fall;
    };
    // The splat comes 5 ticks per floor after the death, less one and at most 249 ticks: floor 1
    // gives 4, floor 20 gives 99, floor 50 and floor 300 both give 249, and floor 0 splats in the
    // death tick itself.
    const Case cases[] = {{0, 0}, {1, 4}, {20, 99}, {50, 249}, {300, 249}};
    for (const Case& c : cases) {
        script_begin_recording(game, 5, 0);
        cue_recorder_heard.clear();
        player.floor = c.floor;
        // Puts the next milestone out of reach, so only the death's cues are heard.
        play_state.milestone = 100000;
        // Feet at 600, below y 479 where the tower queries already find no slot, in jump state 3.
        player.y = 600.0;
        player.jump_state = 3;
        player.combo_timer = 40;
        run();
        // The death drops a running combo at once.
        EXPECT_EQ(player.combo_timer, 0);
        EXPECT_EQ(cue_recorder_ticks(CUE_DEATH), std::vector<int>{1});
        for (int t = 0; t < 300; ++t)
            run();
        EXPECT_EQ(cue_recorder_ticks(CUE_SPLAT), std::vector<int>{1 + c.ticks_after_fall}) << c.floor;
        EXPECT_EQ(cue_recorder_ticks(CUE_GAME_OVER).size(), 1u);
        // After the splat the character is parked at y 1000.
        EXPECT_EQ(player.y, 1000.0);
    }
}

TEST_F(TickTest, JumpGoesOnOnlyAfterTheGameOverPanelRose)
{
    player.y = 600.0;
    player.jump_state = 3;
    run();
    for (int t = 0; t < 20; ++t)
        run();
    // A JUMP press 21 ticks after the death is ignored; the game goes on.
    run(INPUT_JUMP);
    EXPECT_EQ(play_state.running, 1);
    // player.dead counts up each tick after the death; JUMP only ends the game once it has passed
    // 250.
    while (player.dead <= 250)
        run();
    run();
    // A tick without JUMP does not end the game even then; only a press does.
    EXPECT_EQ(play_state.running, 1);
    run(INPUT_JUMP);
    EXPECT_EQ(play_state.running, 0);
}

TEST_F(TickTest, MilestonesCheerAndBurst)
{
    struct Case {
        int milestone;
        int next;
        int sparks; // with Eye Candy Lots
    };
    // The cheer bursts into half the milestone in sparks, at most PARTICLE_COUNT, and the next
    // milestone is 50 floors on up to 1000, then 500 floors on: 1500 asks for 750 sparks but gets
    // 512.
    const Case cases[] = {{50, 100, 25}, {950, 1000, 475}, {1000, 1500, 500}, {1500, 2000, 512}};
    for (const Case& c : cases) {
        for (int eye_candy : {0, 2}) {
            script_begin_recording(game, 5, 0);
            cue_recorder_heard.clear();
            play_state.milestone = c.milestone;
            // Standing on the milestone floor itself is enough to reach it in this tick.
            player.floor = c.milestone;
            player.y = 300.0;
            player.jump_state = 1;
            // Eye candy 0 is Lots and bursts; eye candy 2 cheers without sparks.
            run(0, eye_candy);
            int live = 0;
            for (const Particle& p : game.particles.slots)
                live += p.life != 0;
            EXPECT_EQ(play_state.milestone, c.next);
            EXPECT_EQ(cue_recorder_ticks(CUE_AIGHT).size(), 1u);
            EXPECT_EQ(live, eye_candy == 0 ? std::min(c.sparks, PARTICLE_COUNT) : 0) << c.milestone;
        }
    }
}

TEST_F(TickTest, BalancingOnAnEdgeCallsEveryFiftyTicks)
{
    const Floor& f = tower.rows[7]; // floor 1, surface y 352
    // Five pixels past the platform's right end, which tower_platform_at reports as right * 16 +
    // 17.
    player.x = f.right * 16 + 17 + 5;
    player.y = 351.0;
    player.vx = 0.0;
    for (int t = 0; t < 120; ++t)
        run();
    EXPECT_EQ(player.edge, 1);
    EXPECT_EQ(player.floor, 1);
    // The first edge call comes at tick 12, then every 50 ticks while the character stays
    // balanced.
    EXPECT_EQ(cue_recorder_ticks(CUE_EDGE), (std::vector<int>{12, 62, 112}));
}

TEST_F(TickTest, FunModePraiseKeyShowsOnceWhileHeld)
{
    TickInput in = script_tick_input(game, 0);
    in.fun_mode = 1;
    in.praise_keys = 1u << 4; // the key 5
    // Bit 4 stands for the key 5 and gives praise level 4; holding it for 10 ticks voices it only
    // in the first tick, and fun-mode praise adds nothing to the score.
    for (int t = 0; t < 10; ++t)
        tick_run(game, in);
    EXPECT_EQ(cue_recorder_ticks(static_cast<Cue>(CUE_COMBO_VOICE_0 + 4)), std::vector<int>{1});
    EXPECT_EQ(game.praise.level, 4);
    EXPECT_EQ(player.score, 0);
    in.praise_keys = 0;
    // Releasing every key opens the latch again, so the next key shows at once.
    tick_run(game, in);
    in.praise_keys = 1u << 9; // the key 0
    tick_run(game, in);
    EXPECT_EQ(game.praise.level, 9);
    // Outside fun mode the praise keys are ignored and the last level stays.
    in.fun_mode = 0;
    in.praise_keys = 1u << 0;
    tick_run(game, in);
    EXPECT_EQ(game.praise.level, 9);
}

TEST_F(TickTest, FunModePraiseKeyFireworksFollowEyeCandy)
{
    auto sparks = [this] {
        int n = 0;
        for (const Particle& p : game.particles.slots)
            n += p.life != 0;
        return n;
    };
    for (int eye_candy : {1, 2, 0}) {
        particles_clear(game.particles);
        TickInput in = script_tick_input(game, 0);
        in.fun_mode = 1;
        in.eye_candy = eye_candy;
        tick_run(game, in);       // releases the keys: the latch is open
        in.praise_keys = 1u << 9; // the key 0: the highest praise
        tick_run(game, in);
        EXPECT_EQ(game.praise.level, 9);
        EXPECT_EQ(sparks() > 0, eye_candy == 0) << "eye candy " << eye_candy;
    }
}

namespace {

// The state compared tick by tick: the whole player and tower as bytes, plus the four clocks.
struct Snapshot {
    Player player;
    TowerLayout tower;
    int32_t scroll_speed, hurry_clock, hud_clock, fall_clock;
};

Snapshot snap(const Game& game)
{
    const PlayState& ps = game.play;
    return {game.player, game.tower, ps.scroll_speed, ps.hurry_clock, ps.hud_clock, ps.fall_clock};
}

bool same(const Snapshot& a, const Snapshot& b)
{
    return std::memcmp(&a.player, &b.player, sizeof(Player)) == 0 &&
           std::memcmp(&a.tower, &b.tower, sizeof(TowerLayout)) == 0 && a.scroll_speed == b.scroll_speed &&
           a.hurry_clock == b.hurry_clock && a.hud_clock == b.hud_clock && a.fall_clock == b.fall_clock;
}

} // namespace

// A long bot game is recorded, then played back from a fresh setup with other eye candy and no sound:
// every tick's character, tower and clocks are the same, bit for bit, through the death animation.
TEST(Determinism, RecordedGamePlaysBackIdentically)
{
    struct Case {
        unsigned seed;
        int rejump;
    };
    // Each case pairs a recording seed with ReJump off or on, and the bot is seeded with seed *
    // 77.
    for (const Case& c : {Case{32, 0}, Case{13, 1}, Case{67, 0}}) {
        Game game{};
        cue_recorder_start(game);
        script_begin_recording(game, c.seed, c.rejump);
        ScriptBot bot{c.seed * 77};
        std::vector<Snapshot> recorded;
        // Runs until 300 ticks after the death, so the death animation is compared as well.
        while (game.player.dead < 300) {
            tick_run(game, script_tick_input(game, script_bot_input(game, bot), 0));
            recorded.push_back(snap(game));
        }
        // A game must be long and climb past floor 20 for the comparison to cover scrolling,
        // combos and the death.
        ASSERT_GT(recorded.size(), 3000u);
        ASSERT_GT(game.player.floor, 20);
        Replay* saved = script_copy_replay(*game.replay.record, game.replay.cursor + 2);

        // Muting the sound, reseeding rand with another value and asking for eye candy 2 with
        // every key held must all leave the playback unchanged.
        cue_recorder_audible = 0;
        std::srand(12345);
        script_begin_playback(game, saved);
        for (size_t t = 0; t < recorded.size(); ++t) {
            // What the viewer holds is polled but never steers a playback.
            tick_run(game, script_tick_input(game, INPUT_RIGHT | INPUT_LEFT | INPUT_JUMP, 2));
            Snapshot now = snap(game);
            ASSERT_TRUE(same(now, recorded[t]))
                << "seed " << c.seed << " tick " << t + 1 << ": x " << now.player.x << " / " << recorded[t].player.x
                << ", y " << now.player.y << " / " << recorded[t].player.y << ", scroll " << now.tower.scroll << " / "
                << recorded[t].tower.scroll << ", anim " << now.player.anim << " / " << recorded[t].player.anim;
        }
        script_end(game);
    }
}

namespace {

using Golden = ScriptGolden;

// A plain text file: six "name value" lines, a step count, then one "state repeat" line per step.
void write_golden(const std::string& path, const Golden& g)
{
    std::ofstream out(path);
    out << "seed " << g.seed << "\nrejump " << g.rejump << "\ndeath_tick " << g.death_tick << "\nfloor " << g.floor
        << "\nscore " << g.score << "\nbest_combo " << g.best_combo << "\nsteps " << g.steps.size() << "\n";
    for (const ReplayStep& s : g.steps)
        out << int(s.state) << " " << s.repeat << "\n";
}

// Records a bot game as a golden replay: its seed, its runs and its results.
Golden record_golden(Game& game, unsigned srand_seed, int rejump)
{
    // The bot is seeded as in the determinism test; the death tick is left at 0 here and measured
    // later from a playback.
    ScriptResult r = script_play_bot_game(game, srand_seed, srand_seed * 77, 200000, 0, rejump);
    Golden g{srand_seed, rejump, game.replay.record->seed, 0, r.floor, r.score, r.best_combo, {}};
    for (int32_t i = 0; i < game.replay.cursor + 2; ++i)
        g.steps.push_back(game.replay.record->steps[i]);
    return g;
}

const struct {
    const char* file;
    unsigned srand_seed;
    int rejump;
} GOLDEN_GAMES[] = {{"bot_climb_100.txt", 32, 0}, {"bot_rejump.txt", 13, 1}};

} // namespace

// Golden replays: recorded games kept as files; a rule change that moves them must re-record them on
// purpose (KRESTAL_WRITE_GOLDEN=1 rewrites the files from the bot).
TEST(Golden, ReplaysReachTheirRecordedResults)
{
    Game game{};
    const Player& player = game.player;
    for (const auto& golden : GOLDEN_GAMES) {
        std::string path = golden_replay_path(golden.file);
        // With a rewrite requested the file is recorded anew from the bot, then read back below
        // like any other golden file.
        if (golden_rewrite_requested()) {
            Golden g = record_golden(game, golden.srand_seed, golden.rejump);
            // The death tick as the playback sees it.
            script_begin_playback(game, script_golden_replay(g));
            // The death tick is taken from a playback, since that is what the check below compares
            // against.
            while (player.dead == 0)
                tick_run(game, script_tick_input(game, 0));
            g.death_tick = game.play.tick_count;
            write_golden(path, g);
        }
        Golden g{};
        ASSERT_TRUE(script_read_golden(path, g)) << path;
        Replay* r = script_golden_replay(g);
        ASSERT_NE(r, nullptr);
        script_begin_playback(game, r);
        // The 200000-tick cap stops a replay whose character never dies.
        while (player.dead == 0 && game.play.tick_count < 200000)
            tick_run(game, script_tick_input(game, 0));
        EXPECT_EQ(game.play.tick_count, g.death_tick) << golden.file;
        EXPECT_EQ(player.floor, g.floor) << golden.file;
        EXPECT_EQ(score_shown(player), g.score) << golden.file;
        EXPECT_EQ(player.best_combo, g.best_combo) << golden.file;
        script_end(game);
    }
}
