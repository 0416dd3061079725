// Judging submissions: golden games are stored and ranked; damaged, foreign, cheated, unfinished and
// repeated ones are refused with their reasons, and nothing refused is stored.
#include "board/submission.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/board_fixture.h"

namespace {

// Each test judges into a fresh database in its own temp folder.
class SubmissionTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::string error;
        db = db_open(dir + "/board.db", error);
        ASSERT_TRUE(db) << error;
    }
    void TearDown() override
    {
        // The database is closed before the parent's teardown runs.
        db.reset();
        TempFolderTest::TearDown();
    }
    // Every judgement uses the same submission time, so stored entries get a fixed timestamp.
    Submission judge(const Bytes& file) { return submission_judge(*db, file, 1765600000); }

    std::unique_ptr<BoardDb> db;
};

TEST_F(SubmissionTest, GoldenGamesAreStoredWithTheirRanks)
{
    const Submission climb = judge(board_golden("bot_climb_100.krp"));
    // 201 means stored; on failure the reason is printed.
    ASSERT_EQ(climb.status, 201) << climb.reason;
    EXPECT_EQ(climb.entry.score, 1064);
    EXPECT_EQ(climb.entry.floor, 100);
    EXPECT_EQ(climb.entry.ticks, 4778);
    EXPECT_EQ(climb.entry.player_name, "Gorvin");
    const Submission rejump = judge(board_golden("bot_rejump.krp"));
    ASSERT_EQ(rejump.status, 201) << rejump.reason;
    // Rank 2 in both tables: the only game above it is the climb game, with score 1064 and floor
    // 100.
    EXPECT_EQ(rejump.entry.ranks[BOARD_SCORE], 2);
    EXPECT_EQ(rejump.entry.ranks[BOARD_FLOOR], 2);
    // Stored as the game would write it: a byte trailing the file is not kept.
    Bytes golden = board_golden("golden_game.krp");
    golden.push_back(0x42);
    const Submission small = judge(golden);
    ASSERT_EQ(small.status, 201) << small.reason;
    // Rank 3 puts this game below both earlier ones on score.
    EXPECT_EQ(small.entry.ranks[BOARD_SCORE], 3);
    Bytes stored;
    ASSERT_TRUE(db->file(small.entry.id, stored));
    golden.pop_back();
    // The stored bytes equal the golden file once the extra byte is removed.
    EXPECT_EQ(stored, golden);
}

TEST_F(SubmissionTest, RefusalsSayWhyAndStoreNothing)
{
    struct Case {
        const char* what;
        Bytes file;
        int status;
        const char* reason;
    };
    Bytes damaged = board_golden("bot_climb_100.krp");
    // Flips the lowest bit of one byte of the score field.
    damaged[REPLAY_AT_SCORE] ^= 1; // the checksum no longer fits
    Bytes cut = board_golden("bot_climb_100.krp");
    cut.resize(cut.size() - 3);
    // 400 means the bytes do not read as a replay, 422 that they read but do not replay to what
    // they claim.
    const Case cases[] = {
        {"damaged", damaged, 400, "not a valid Krestal replay"},
        {"cut short", cut, 400, "not a valid Krestal replay"},
        {"foreign", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, 400, "not a valid Krestal replay"},
        {"empty", Bytes{}, 400, "not a valid Krestal replay"},
        {"score claimed", board_altered("bot_climb_100.krp", [](Replay& r) { r.score = 99999; }), 422,
         "differs: played again the game gives score 1064, floor 100, combo 8 and ends in tick 4778; the file says "
         "score 99999, floor 100, combo 8 and ends in tick 4778"},
        {"never finished", board_bot_game(7, 500), 422, "no end marker"},
        {"ends early",
         board_altered("bot_climb_100.krp",
                       [](Replay& r) {
                           // Adds 50 to the repeat count of the step before the end marker, so the
                           // end marker no longer sits where the character falls.
                           for (int32_t i = 0; i < r.step_count; i++)
                               if (r.steps[i].state & INPUT_REPLAY_END)
                                   r.steps[i - 1].repeat += 50;
                       }),
         422, "the character does not fall where the recording ends"},
    };
    for (const Case& c : cases) {
        const Submission s = judge(c.file);
        EXPECT_EQ(s.status, c.status) << c.what;
        // rfind(reason, 0) == 0 only needs the reason to start with the expected text; more may
        // follow.
        EXPECT_EQ(s.reason.rfind(c.reason, 0), 0u) << c.what << ": " << s.reason;
    }
    // No refused file may leave an entry behind.
    EXPECT_EQ(db->count(), 0);
}

// Another name, or other bytes that play the same (bits the game never records, steps after the
// end marker), do not make it another game.
TEST_F(SubmissionTest, TheSameGameInOtherClothesIsADuplicate)
{
    // The original is stored first, so every copy meets it.
    ASSERT_EQ(judge(board_golden("bot_rejump.krp")).status, 201);
    struct Copy {
        const char* what;
        void (*apply)(Replay& r);
    };
    const Copy copies[] = {
        {"another name", [](Replay& r) { std::strcpy(r.player_name, "Thief"); }},
        {"bits outside the recorded ones", [](Replay& r) { r.steps[0].state |= 0x64; }},
        {"steps after the end marker",
         [](Replay& r) {
             // Appends a jump after the end marker and counts it as a step.
             r.steps[r.step_count++] = {INPUT_JUMP, 9};
         }},
    };
    for (const Copy& c : copies) {
        const Submission again = judge(board_altered("bot_rejump.krp", c.apply));
        EXPECT_EQ(again.status, 409) << c.what << ": " << again.reason;
        EXPECT_EQ(again.reason, "this game is on the board already") << c.what;
    }
    // Only the original is on the board.
    EXPECT_EQ(db->count(), 1);
}

TEST_F(SubmissionTest, FreshBotGamesHold)
{
    for (unsigned seed : {11u, 12u}) {
        // Each seed gives a new bot game, judged as it is generated, named after its seed.
        const Submission s = judge(board_bot_game(seed));
        EXPECT_EQ(s.status, 201) << seed << ": " << s.reason;
        EXPECT_EQ(s.entry.player_name, "bot " + std::to_string(seed));
    }
}

} // namespace
