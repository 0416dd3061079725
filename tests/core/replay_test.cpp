// The replay record: creation, recording the masked input, closing after death, capacity, playback.
#include "core/replay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    // A fresh recording at the start of a game.
    void restart()
    {
        replay_free(run.record);
        run = ReplayRun{replay_create(REPLAY_CAPACITY), 1, 0, 0, 0};
        p = Player{};
    }
    void TearDown() override { replay_free(run.record); }
    int record(InputBits polled) { return replay_input_tick(run, bits, p, polled); }
    // Playback of the current record from its start; returns the bits each tick's movement sees.
    std::vector<int> play(int ticks)
    {
        run.recording = 0;
        run.cursor = 0;
        run.tick = 0;
        std::vector<int> seen;
        for (int i = 0; i < ticks; ++i) {
            int live = replay_input_tick(run, bits, p, 0);
            seen.push_back(live ? bits : -1);
        }
        return seen;
    }
    ReplayRun run{};
    Replay*& current_replay = run.record;
    int32_t& replay_cursor = run.cursor;
    InputBits bits = 0;
    Player p;
};

} // namespace

TEST(Replay, CreateSetsTheHeaderAndRefusesSillyCapacities)
{
    Replay* r = replay_create(10);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r->magic, "KRP130", 6), 0);
    EXPECT_EQ(r->step_count, 10);
    // All 32 bytes of each text are stored: after the text they hold nothing but zeros.
    const char name[32] = "Gorvin", date[32] = "no date";
    EXPECT_EQ(std::memcmp(r->player_name, name, sizeof name), 0);
    EXPECT_EQ(std::memcmp(r->date, date, sizeof date), 0);
    EXPECT_EQ(r->score + r->floor + r->combo + r->rejump + r->seed, 0);
    for (int i = 0; i < 10 + REPLAY_STEP_SPARE; ++i) {
        EXPECT_EQ(r->steps[i].state, 0);
        EXPECT_EQ(r->steps[i].repeat, 0);
    }
    replay_free(r);
    replay_free(nullptr);
    EXPECT_EQ(replay_create(-1), nullptr);
    EXPECT_EQ(replay_create(REPLAY_MAX_STEPS + 1), nullptr);
    Replay* largest = replay_create(REPLAY_MAX_STEPS);
    EXPECT_NE(largest, nullptr);
    replay_free(largest);
}

// The first tick is neither recorded nor steers; the movement sees every polled bit, the record keeps
// LEFT, RIGHT and JUMP in runs, and the ticks after the death only close it.
TEST_F(ReplayTest, RecordsMaskedRunsAndTheClosingStep)
{
    struct Case {
        const char* what;
        std::vector<InputBits> alive; // one tick each
        int dead_ticks;
        InputBits dead_bits;
        std::vector<ReplayStep> steps; // from step 0, through the closing step and the one after it
        int32_t cursor;                // saved with cursor + 2 steps
    };
    std::vector<InputBits> idle(201, 0);
    idle[0] = INPUT_JUMP;
    const Case cases[] = {
        {"idle game: one run; the death animation does not grow the record",
         idle,
         40,
         INPUT_JUMP,
         {{0, 199}, {INPUT_REPLAY_END, 0}, {0, 0}},
         0},
        {"masked runs",
         {0, INPUT_LEFT | INPUT_UP, INPUT_LEFT, INPUT_LEFT | INPUT_PAUSE,
          INPUT_RIGHT | INPUT_JUMP | INPUT_DOWN | INPUT_ENTER, 0, 0},
         2,
         0,
         {{INPUT_LEFT, 2}, {INPUT_RIGHT | INPUT_JUMP, 0}, {0, 1}, {INPUT_REPLAY_END, 0}, {0, 0}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        for (size_t t = 0; t < c.alive.size(); ++t) {
            ASSERT_EQ(record(c.alive[t]), t == 0 ? 0 : 1) << t;
            ASSERT_EQ(bits, c.alive[t]) << t;
        }
        p.dead = 1;
        for (int t = 0; t < c.dead_ticks; ++t)
            record(c.dead_bits);
        EXPECT_EQ(replay_cursor, c.cursor);
        const ReplayStep* s = current_replay->steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(s[i].state, c.steps[i].state) << i;
            EXPECT_EQ(s[i].repeat, c.steps[i].repeat) << i;
        }
    }
}

TEST_F(ReplayTest, PlaybackFeedsEachTickWhatTheRecordedTickRanOn)
{
    std::vector<int> recorded;
    for (int t = 0; t < 300; ++t) {
        InputBits b = static_cast<InputBits>(((t / 7) % 3 == 0 ? INPUT_LEFT : 0) | ((t / 5) % 4 == 1 ? INPUT_JUMP : 0) |
                                             (t % 11 == 0 ? INPUT_UP : 0));
        int live = record(b);
        recorded.push_back(live ? (bits & INPUT_RECORDED_MASK) : -1);
    }
    p.dead = 1;
    record(0);
    current_replay->step_count = replay_cursor + 2; // as saved
    std::vector<int> played = play(300);
    EXPECT_EQ(played, recorded);
    // Step 0 comes in on the second tick, the closing step right after the last live tick, then nothing.
    std::vector<int> after = {};
    for (int i = 0; i < 3; ++i) {
        replay_input_tick(run, bits, p, 0);
        after.push_back(bits);
    }
    EXPECT_EQ(after, (std::vector<int>{INPUT_REPLAY_END, 0, 0}));
}

TEST_F(ReplayTest, PlaybackAlignmentConsumesRepeats)
{
    ReplayStep* s = current_replay->steps;
    s[0] = {INPUT_LEFT, 1};
    s[1] = {INPUT_JUMP, 0};
    s[2] = {INPUT_REPLAY_END, 0};
    current_replay->step_count = 3;
    bits = INPUT_RIGHT; // left over from the menus
    run.recording = 0;
    std::vector<int> seen, cursor;
    for (int t = 0; t < 6; ++t) {
        replay_input_tick(run, bits, p, 0);
        seen.push_back(bits);
        cursor.push_back(replay_cursor);
    }
    EXPECT_EQ(seen, (std::vector<int>{INPUT_RIGHT, INPUT_LEFT, INPUT_LEFT, INPUT_JUMP, INPUT_REPLAY_END, 0}));
    EXPECT_EQ(cursor, (std::vector<int>{1, 1, 2, 3, 4, 4}));
    EXPECT_EQ(s[0].repeat, 0); // consumed: a played record must be loaded again to be watched again
}

// A file may carry any byte as a step's state; playback hands the game only the bits a recording keeps,
// so UP, DOWN, ENTER or PAUSE slipped into a file never reach the game.
TEST_F(ReplayTest, PlaybackFeedsOnlyTheRecordedBits)
{
    ReplayStep* s = current_replay->steps;
    s[0] = {0xFF, 0};
    s[1] = {INPUT_LEFT | INPUT_UP | INPUT_PAUSE, 1};
    s[2] = {INPUT_DOWN | INPUT_ENTER, 0};
    s[3] = {INPUT_REPLAY_END | INPUT_ENTER, 0};
    current_replay->step_count = 4;
    std::vector<int> played = play(6);
    EXPECT_EQ(played, (std::vector<int>{-1, INPUT_RECORDED_MASK, INPUT_LEFT, INPUT_LEFT, 0, INPUT_REPLAY_END}));
}

TEST_F(ReplayTest, AFullRecordingStopsInsideItsAllocation)
{
    replay_free(current_replay);
    const int32_t capacity = 5;
    current_replay = replay_create(capacity);
    for (int t = 0; t < 40; ++t)
        record(t % 2 ? INPUT_LEFT : INPUT_RIGHT);
    EXPECT_EQ(replay_cursor, capacity);
    const ReplayStep* s = current_replay->steps;
    for (int i = 0; i < capacity; ++i)
        EXPECT_EQ(s[i].state & INPUT_REPLAY_END, 0) << i;
    EXPECT_EQ(s[capacity].state, INPUT_REPLAY_END);
    EXPECT_EQ(s[capacity + 1].state, INPUT_REPLAY_END);
    EXPECT_EQ(s[capacity + 2].state, 0);
    EXPECT_LE(replay_cursor + 2, REPLAY_MAX_STEPS);
    // Once full, a held key neither moves the cursor nor changes any step of the allocation: the last
    // live run (LEFT) is not extended, and the closing steps stay as they are.
    ASSERT_EQ(s[capacity - 1].state, INPUT_LEFT);
    const std::vector<ReplayStep> full(s, s + capacity + REPLAY_STEP_SPARE);
    for (int t = 0; t < 10; ++t)
        record(INPUT_LEFT);
    EXPECT_EQ(replay_cursor, capacity) << "the cursor moved after the recording was full";
    for (int i = 0; i < capacity + REPLAY_STEP_SPARE; ++i) {
        EXPECT_EQ(s[i].state, full[size_t(i)].state) << i;
        EXPECT_EQ(s[i].repeat, full[size_t(i)].repeat) << i;
    }
}
