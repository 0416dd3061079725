// The replay check on replay files: golden replays match, altered ones are caught, forged files are
// refused or judged on the game they play, and the replay is left as it was.
#include "core/replay_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/core_script.h"
#include "core/playback.h"
#include "persist/replay_file.h"
#include "support/forged_replay.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace {

// The golden games kept as text, also kept as replay files for the tools that read files.
// KRESTAL_WRITE_GOLDEN=1 writes the files again from the texts.
const char* const TEXT_GOLDENS[] = {"bot_climb_100", "bot_rejump"};

void write_file_golden(const char* name)
{
    ScriptGolden g{};
    ASSERT_TRUE(script_read_golden(golden_replay_path(std::string(name) + ".txt"), g));
    Replay* r = script_golden_replay(g);
    std::tm day{};
    day.tm_mday = 13;
    day.tm_mon = 11;
    day.tm_year = 2026 - 1900;
    replay_stamp_date(r->date, day);
    ASSERT_EQ(replay_save(golden_replay_path(std::string(name) + ".krp").c_str(), r, r->step_count, 0), 0);
    replay_free(r);
}

Replay* load(const std::string& name)
{
    Replay* r = replay_load(golden_replay_path(name).c_str());
    EXPECT_NE(r, nullptr) << name;
    return r;
}

const char* const FILE_GOLDENS[] = {"golden_game.krp", "bot_climb_100.krp", "bot_rejump.krp"};

TEST(ReplayCheck, GoldenReplaysMatchTheirHeaders)
{
    if (golden_rewrite_requested())
        for (const char* name : TEXT_GOLDENS)
            write_file_golden(name);
    for (const char* name : FILE_GOLDENS) {
        Replay* r = load(name);
        ASSERT_NE(r, nullptr);
        const std::vector<ReplayStep> before(r->steps, r->steps + r->step_count);
        const ReplayCheck c = replay_check(*r);
        EXPECT_EQ(c.verdict, REPLAY_MATCHES) << name << ": " << replay_verdict_text(c.verdict);
        EXPECT_EQ(c.score, r->score) << name;
        EXPECT_EQ(c.floor, r->floor) << name;
        EXPECT_EQ(c.combo, r->combo) << name;
        EXPECT_EQ(c.fall_tick, c.end_tick) << name;
        EXPECT_EQ(c.ticks, c.fall_tick) << name;
        // Playback consumes run lengths: the check must do that to its own copy only.
        for (int32_t i = 0; i < r->step_count; i++)
            ASSERT_EQ(r->steps[i].repeat, before[size_t(i)].repeat) << name << " step " << i;
        replay_free(r);
    }
    // The text goldens know the tick of the fall from their own playback.
    for (const char* name : TEXT_GOLDENS) {
        ScriptGolden g{};
        ASSERT_TRUE(script_read_golden(golden_replay_path(std::string(name) + ".txt"), g));
        Replay* r = load(std::string(name) + ".krp");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(replay_check(*r).fall_tick, g.death_tick) << name;
        replay_free(r);
    }
}

// A record the check is handed after someone changed it.
struct Alteration {
    const char* file;
    const char* what;
    void (*change)(Replay& r);
    ReplayVerdict expected;
};

int32_t last_run(const Replay& r) { return playback_end_marker(r) - 1; }

// clang-format off
const Alteration ALTERATIONS[] = {
    {"bot_climb_100.krp", "score raised", [](Replay& r) { r.score += 10; }, REPLAY_DIFFERS},
    {"bot_climb_100.krp", "floor raised", [](Replay& r) { r.floor += 1; }, REPLAY_DIFFERS},
    {"bot_climb_100.krp", "combo raised", [](Replay& r) { r.combo += 2; }, REPLAY_DIFFERS},
    {"bot_climb_100.krp", "other seed", [](Replay& r) { r.seed += 1; }, REPLAY_DIFFERS},
    {"bot_climb_100.krp", "jumps dropped", [](Replay& r) {
         for (int32_t i = 0; i < r.step_count; i++) r.steps[i].state &= ~INPUT_JUMP;
     }, REPLAY_DIFFERS},
    {"bot_climb_100.krp", "recording closes late", [](Replay& r) { r.steps[last_run(r)].repeat += 40; }, REPLAY_FALLS_ELSEWHERE},
    {"bot_climb_100.krp", "recording closes early", [](Replay& r) { r.steps[last_run(r)].repeat = 0; r.steps[last_run(r) - 1].repeat = 0; },
     REPLAY_FALLS_ELSEWHERE},
    {"bot_climb_100.krp", "end marker cleared", [](Replay& r) { r.steps[r.step_count - 1].state = 0; }, REPLAY_NO_END_MARKER},
    {"bot_climb_100.krp", "endless run", [](Replay& r) { r.steps[1].repeat = 2000000000; }, REPLAY_TOO_LONG},
};
// clang-format on

TEST(ReplayCheck, AlteredReplaysAreCaught)
{
    for (const Alteration& a : ALTERATIONS) {
        Replay* r = load(a.file);
        ASSERT_NE(r, nullptr);
        a.change(*r);
        const ReplayCheck c = replay_check(*r);
        EXPECT_EQ(c.verdict, a.expected) << a.what << ": " << replay_verdict_text(c.verdict) << ", fall " << c.fall_tick
                                         << " end " << c.end_tick;
        replay_free(r);
    }
}

// Files a cheat could make from a real one, each given a fitting checksum, judged as the board judges
// them: first the loader, then, for what loads, the check. `same_game` rows must replay to the original's
// own results, since what they change is never played.
using Bytes = std::vector<unsigned char>;

struct Forgery {
    const char* what;
    void (*change)(Bytes& f);
    ReplayFault fault;     // the loader's answer
    ReplayVerdict verdict; // the check's, for a file that loads
    bool same_game;
};

constexpr uint8_t OUTSIDE_MASK = INPUT_UP | INPUT_DOWN | INPUT_ENTER | INPUT_PAUSE;

int32_t steps_of(const Bytes& f) { return forged_get(f, REPLAY_AT_STEP_COUNT); }

// The file with `count` steps: its own first ones, then `fill` for every step it did not have.
void resize_steps(Bytes& f, int32_t count, ReplayStep fill)
{
    const int32_t had = std::min(steps_of(f), count);
    f.resize(forged_step_at(count));
    forged_set(f, REPLAY_AT_STEP_COUNT, count);
    for (int32_t i = had; i < count; i++) {
        forged_set(f, forged_step_at(i), fill.repeat);
        forged_set_state(f, i, fill.state);
    }
}

// Every step replaced by `fill`, the last one by an end marker.
void all_steps(Bytes& f, int32_t count, ReplayStep fill)
{
    resize_steps(f, 0, fill);
    resize_steps(f, count, fill);
    forged_set_state(f, count - 1, INPUT_REPLAY_END);
}

// clang-format off
const Forgery FORGERIES[] = {
    {"bits outside the recorded mask on every step", [](Bytes& f) {
         for (int32_t i = 0; i < steps_of(f); i++) forged_set_state(f, i, f[forged_step_at(i) + 4] | OUTSIDE_MASK);
     }, REPLAY_FAULT_NONE, REPLAY_MATCHES, true},
    {"only bits outside the mask where the end marker was", [](Bytes& f) {
         forged_set_state(f, steps_of(f) - 1, OUTSIDE_MASK);
     }, REPLAY_FAULT_NONE, REPLAY_NO_END_MARKER, false},
    {"runs held for no further tick written as -1", [](Bytes& f) {
         for (int32_t i = 0; i < steps_of(f); i++)
             if (forged_get(f, forged_step_at(i)) == 0) forged_set(f, forged_step_at(i), -1);
     }, REPLAY_FAULT_NONE, REPLAY_MATCHES, true},
    {"every run length the most negative: each run lasts one tick", [](Bytes& f) {
         for (int32_t i = 0; i < steps_of(f); i++) forged_set(f, forged_step_at(i), INT32_MIN);
     }, REPLAY_FAULT_NONE, REPLAY_DIFFERS, false},
    {"an end marker halfway, the real runs after it", [](Bytes& f) {
         forged_set_state(f, steps_of(f) / 2, INPUT_REPLAY_END);
     }, REPLAY_FAULT_NONE, REPLAY_DIFFERS, false},
    {"steps after the end marker, endless and jumping", [](Bytes& f) {
         resize_steps(f, steps_of(f) + 10, {INPUT_JUMP | INPUT_LEFT, INT32_MAX});
     }, REPLAY_FAULT_NONE, REPLAY_MATCHES, true},
    {"the most steps a file may hold, the added ones after the end marker", [](Bytes& f) {
         resize_steps(f, REPLAY_MAX_STEPS, {INPUT_JUMP, INT32_MAX});
     }, REPLAY_FAULT_NONE, REPLAY_MATCHES, true},
    {"the most steps a file may hold, every one played: nobody falls", [](Bytes& f) {
         all_steps(f, REPLAY_MAX_STEPS, {0, 0});
     }, REPLAY_FAULT_NONE, REPLAY_DIFFERS, false},
    {"the most steps a file may hold, their runs longer than six hours", [](Bytes& f) {
         all_steps(f, REPLAY_MAX_STEPS, {0, 20});
     }, REPLAY_FAULT_NONE, REPLAY_TOO_LONG, false},
    {"one step more than a file may hold", [](Bytes& f) {
         resize_steps(f, REPLAY_MAX_STEPS + 1, {0, 0});
     }, REPLAY_FAULT_STEP_COUNT, REPLAY_MATCHES, false},
};
// clang-format on

TEST(ReplayCheck, ForgedFilesAreRefusedOrJudgedOnTheGameTheyPlay)
{
    const Bytes golden = TempDirTest::raw_bytes(golden_replay_path("bot_climb_100.krp"));
    Replay* original = replay_decode(golden.data(), golden.size());
    ASSERT_NE(original, nullptr);
    const ReplayCheck own = replay_check(*original);
    ASSERT_EQ(own.verdict, REPLAY_MATCHES);
    for (const Forgery& f : FORGERIES) {
        SCOPED_TRACE(f.what);
        const Bytes file = forged(golden, f.change);
        ReplayFault fault = REPLAY_FAULT_NONE;
        Replay* r = replay_decode_unchecked(file.data(), file.size(), &fault);
        EXPECT_EQ(fault, f.fault);
        if (fault != REPLAY_FAULT_NONE) {
            EXPECT_EQ(replay_decode(file.data(), file.size()), nullptr);
            replay_free(r);
            continue;
        }
        ASSERT_NE(r, nullptr);
        const ReplayCheck c = replay_check(*r);
        EXPECT_EQ(c.verdict, f.verdict) << replay_verdict_text(c.verdict) << ": score " << c.score << ", fall "
                                        << c.fall_tick << ", end " << c.end_tick;
        EXPECT_LE(c.ticks, PLAYBACK_MAX_TICKS);
        if (f.same_game) {
            EXPECT_EQ(c.score, own.score);
            EXPECT_EQ(c.floor, own.floor);
            EXPECT_EQ(c.combo, own.combo);
            EXPECT_EQ(c.fall_tick, own.fall_tick);
        }
        replay_free(r);
    }
    replay_free(original);
}

// A replay of no input: the character stands on the ground floor, the tower never moves, nobody falls.
TEST(ReplayCheck, AGameThatNeverEndsStopsWhereTheRunsEnd)
{
    Replay* r = replay_create(2);
    r->steps[0] = {0, 5000};
    r->steps[1] = {INPUT_REPLAY_END, 0};
    const ReplayCheck c = replay_check(*r);
    EXPECT_EQ(c.verdict, REPLAY_FALLS_ELSEWHERE);
    EXPECT_EQ(c.ticks, 5002);
    EXPECT_EQ(c.fall_tick, 0);
    replay_free(r);
}

} // namespace
