// The save dialog's default file name, its refusals and paths, and the save itself on real files.
#include "replay/after_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/setup.h"
#include "persist/replay_file.h"
#include "persist/settings.h"
#include "support/temp_dir.h"

namespace {

// Sets only score, floor and combo; every other field stays zero-initialised, which is enough for
// the default-name cases.
Replay header_only(int32_t score, int32_t floor, int32_t combo)
{
    Replay r{};
    r.score = score;
    r.floor = floor;
    r.combo = combo;
    return r;
}

TEST(AfterGameNames, DefaultFileNameKeepsOnlyLettersAndDigits)
{
    struct Case {
        const char* name;
        Replay header;
        const char* file_name;
    };
    // Each byte that is not an ASCII letter or digit becomes an underscore, so each byte of a
    // two-byte UTF-8 letter does too; the numbers follow, each after its own underscore, so -5
    // gives "__5".
    const Case cases[] = {
        {"Ann Lee", header_only(1234, 120, 17), "Ann_Lee_1234_120_17"},
        {"../x:y\\z", header_only(0, 0, 0), "___x_y_z_0_0_0"},
        {"Zoe-9.krp", header_only(-5, 3, 2), "Zoe_9_krp__5_3_2"}, // the minus sign too
        {"\xC3\xA9t\xC3\xA9", header_only(1, 2, 3), "__t___1_2_3"},
    };
    for (const Case& c : cases) {
        char out[SAVE_TEXT_SIZE];
        after_game_default_file_name(c.name, c.header, out, sizeof out);
        EXPECT_STREQ(out, c.file_name) << c.name;
    }
    // Eight bytes hold seven characters and the terminator, so the name is cut to "Ann_Lee" before
    // any number and still ends in a null.
    char small[8];
    after_game_default_file_name("Ann Lee", header_only(1234, 120, 17), small, sizeof small);
    EXPECT_STREQ(small, "Ann_Lee");
}

TEST(AfterGameNames, SavePathTakesTheReplayExtension)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // Only the part after the last dot is replaced by .krp: "a.b.c" keeps "a.b", "x." gives
    // "x.krp", and ".." loses only its last dot, giving "..krp".
    const char* const cases[][2] = {
        {"Ann_Lee_1234_120_17", "replays/Ann_Lee_1234_120_17.krp"},
        {"notes.txt", "replays/notes.krp"},
        {"a.b.c", "replays/a.b.krp"},
        {"x.", "replays/x.krp"},
        {"..", "replays/..krp"},
    };
    for (const auto& c : cases) {
        char path[SAVE_TEXT_SIZE + 32];
        after_game_save_path(c[0], path, sizeof path);
        EXPECT_STREQ(path, c[1]);
    }
}

// The hooks are static because SaveHooks takes plain function pointers, so SetUp must clear their
// counters and queued answers before every test.
class AfterGameTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_EQ(mkdir("replays", 0777), 0);
        record_last_game();
        // A marker: a save that must not keep the player's name leaves it in place, as
        // NamesAndPaths and the unwritable-path test check.
        std::strcpy(last_replay_name, "before");
        answers.clear();
        failures.clear();
        saved = 0;
        asked = 0;
    }

    void TearDown() override
    {
        // current_replay is global, so it is freed and nulled here to keep the next test from
        // seeing this test's game.
        replay_free(current_replay);
        current_replay = nullptr;
        TempDirTest::TearDown();
    }

    // The end of a recorded game: last_game.krp written and its checksum kept.
    static void record_last_game()
    {
        replay_free(current_replay);
        current_replay = replay_create(16);
        current_replay->score = 1234;
        current_replay->floor = 120;
        current_replay->combo = 17;
        current_replay->seed = 99;
        current_replay->steps[0] = {0, 40};
        current_replay->steps[1] = {INPUT_LEFT, 7};
        current_replay->steps[2] = {INPUT_REPLAY_END, 0};
        ASSERT_EQ(replay_save(REPLAY_LAST_GAME_PATH, current_replay, 3, 1), 0);
        // The save compares the temporary file with this checksum; TemporaryFileMissingOrChanged
        // zeroes it to force a mismatch.
        last_game_checksum = current_replay->checksum;
    }

    // Counts each question and answers with the first queued answer, or 0 when none is queued; 0
    // refuses the overwrite and -1 allows it.
    static int confirm(const char*)
    {
        ++asked;
        return answers.empty() ? 0 : answers.front();
    }
    static void fail(const char* why) { failures.push_back(why); }
    static void done() { ++saved; }

    // keep defaults to 1, so the player's name is remembered unless a case passes 0.
    SaveOutcome save(const char* name, const char* file_name, int keep = 1)
    {
        return after_game_save(name, file_name, keep, SaveHooks{confirm, fail, done});
    }

    static std::vector<int> answers;
    static std::vector<std::string> failures;
    static int saved;
    static int asked;
};
std::vector<int> AfterGameTest::answers;
std::vector<std::string> AfterGameTest::failures;
int AfterGameTest::saved;
int AfterGameTest::asked;

TEST_F(AfterGameTest, SavesACopyNamedAfterThePlayer)
{
    // The file name equals the default for this header, and no copy exists yet, so no overwrite
    // question is asked.
    EXPECT_EQ(save("Ann Lee", "Ann_Lee_1234_120_17"), SAVE_DONE);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(failures.empty());
    Replay* copy = replay_load("replays/Ann_Lee_1234_120_17.krp");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->player_name, "Ann Lee");
    EXPECT_EQ(copy->score, 1234);
    EXPECT_EQ(copy->step_count, 3);
    EXPECT_EQ(copy->steps[1].repeat, 7);
    replay_free(copy);
    EXPECT_STREQ(last_replay_name, "Ann Lee");
    // The temporary file stays as the game wrote it.
    Replay* temp = replay_load(REPLAY_LAST_GAME_PATH);
    ASSERT_NE(temp, nullptr);
    // The copy carries the player's name, yet the temporary file's checksum is unchanged, so the
    // name was not written into it.
    EXPECT_EQ(replay_checksum(temp), last_game_checksum);
    replay_free(temp);
}

TEST_F(AfterGameTest, NamesAndPaths)
{
    struct Case {
        const char* name;
        const char* file_name;
        int keep;
        const char* path;        // where the copy is, null when none is written
        const char* stored_name; // in the copy
        const char* last_name;   // last_replay_name afterwards
    };
    const Case cases[] = {
        {"Ann", "notes.txt", 1, "replays/notes.krp", "Ann", "Ann"}, // another extension is replaced
        {"Ann", "plain", 0, "replays/plain.krp", "Ann", "before"},  // fun-mode hint: the name is not kept
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "long", 1, "replays/long.krp", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"}, // 30 in the replay
    };
    for (const Case& c : cases) {
        // Reset each round so that the keep-0 case can show it leaves the marker alone.
        std::strcpy(last_replay_name, "before");
        EXPECT_EQ(save(c.name, c.file_name, c.keep), SAVE_DONE) << c.file_name;
        Replay* copy = replay_load(c.path);
        ASSERT_NE(copy, nullptr) << c.path;
        EXPECT_STREQ(copy->player_name, c.stored_name);
        replay_free(copy);
        EXPECT_STREQ(last_replay_name, c.last_name);
    }
}

TEST_F(AfterGameTest, RefusalsGoBackToTheRightField)
{
    struct Case {
        const char* name;
        const char* file_name;
        SaveOutcome outcome;
        const char* failure; // null: none shown
    };
    const Case cases[] = {
        {"", "x", SAVE_EDIT_NAME, nullptr},
        {"Ann", "", SAVE_EDIT_FILE_NAME, nullptr},
        {"Ann", "../x", SAVE_EDIT_FILE_NAME, "A file name cannot hold / \\ or :"},
        {"Ann", "/tmp/x", SAVE_EDIT_FILE_NAME, "A file name cannot hold / \\ or :"},
        {"Ann", "..\\x", SAVE_EDIT_FILE_NAME, "A file name cannot hold / \\ or :"},
        {"Ann", "c:x", SAVE_EDIT_FILE_NAME, "A file name cannot hold / \\ or :"},
    };
    for (const Case& c : cases) {
        failures.clear();
        EXPECT_EQ(save(c.name, c.file_name), c.outcome) << c.file_name;
        if (c.failure) {
            ASSERT_EQ(failures.size(), 1u) << c.file_name;
            EXPECT_EQ(failures[0], c.failure);
        } else {
            EXPECT_TRUE(failures.empty()) << c.file_name;
        }
    }
    EXPECT_EQ(saved, 0);
    // Passes only if neither /tmp/x.krp nor x.krp in the working folder exists, so no refused path
    // was written through.
    EXPECT_EQ(system("test -z \"$(ls -A /tmp/x.krp x.krp 2>/dev/null)\""), 0);
}

TEST_F(AfterGameTest, TemporaryFileMissingOrChanged)
{
    // Another valid replay in its place is still not this game.
    Replay* other = replay_create(4);
    other->score = 99999;
    ASSERT_EQ(replay_save(REPLAY_LAST_GAME_PATH, other, 2, 1), 0);
    replay_free(other);
    // A valid replay that is not this game fails the checksum comparison just as a changed file
    // would.
    EXPECT_EQ(save("Ann", "edited"), SAVE_EDIT_NAME);
    unlink(REPLAY_LAST_GAME_PATH);
    EXPECT_EQ(save("Ann", "missing"), SAVE_EDIT_NAME);
    // After the missing-file refusal current_replay is null, which is why record_last_game runs
    // again below.
    EXPECT_EQ(current_replay, nullptr);
    // The game could not write its file: whatever is there now is refused.
    record_last_game();
    // With the kept checksum zeroed, even the freshly written file fails: the third message is a
    // mismatch, not a missing file.
    last_game_checksum = 0;
    EXPECT_EQ(save("Ann", "unwritten"), SAVE_EDIT_NAME);
    const std::vector<std::string> expected = {"Temporary file mismatch.", "Temporary file not found.",
                                               "Temporary file mismatch."};
    EXPECT_EQ(failures, expected);
    EXPECT_EQ(saved, 0);
    // Only the temporary file may remain in replays: none of the three refusals wrote a copy.
    EXPECT_EQ(system("test -z \"$(ls replays | grep -v last_game.krp)\""), 0);
}

// A second save to the same path asks once: answer 0 leaves the old bytes and returns to the file
// name field, while -1 lets Bob's copy replace Ann's.
TEST_F(AfterGameTest, AsksBeforeOverwriting)
{
    ASSERT_EQ(save("Ann", "same"), SAVE_DONE);
    EXPECT_EQ(asked, 0);
    const std::vector<unsigned char> first = raw_bytes("replays/same.krp");
    answers = {0};
    EXPECT_EQ(save("Bob", "same"), SAVE_EDIT_FILE_NAME);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(raw_bytes("replays/same.krp"), first);
    answers = {-1};
    EXPECT_EQ(save("Bob", "same"), SAVE_DONE);
    EXPECT_EQ(asked, 2);
    Replay* copy = replay_load("replays/same.krp");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->player_name, "Bob");
    replay_free(copy);
}

TEST_F(AfterGameTest, UnwritablePathIsAFailureWithThePath)
{
    // The overwrite is allowed but the write fails; the message is the path itself, and the name
    // is not kept since nothing was saved.
    ASSERT_EQ(mkdir("replays/taken.krp", 0777), 0); // a folder where the file would go
    answers = {-1};
    EXPECT_EQ(save("Ann", "taken"), SAVE_EDIT_FILE_NAME);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "replays/taken.krp");
    EXPECT_EQ(saved, 0);
    EXPECT_STREQ(last_replay_name, "before");
}

// Saving as last_game writes over the temporary file itself; the next save still passes the
// checksum comparison, so the file left there still matches last_game_checksum.
TEST_F(AfterGameTest, SavingOverTheTemporaryFileKeepsItSavable)
{
    answers = {-1};
    ASSERT_EQ(save("Ann", "last_game"), SAVE_DONE);
    EXPECT_EQ(save("Ann", "again"), SAVE_DONE);
    EXPECT_TRUE(failures.empty());
}

} // namespace
