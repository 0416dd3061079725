// Replay files: the byte layout, round trips, the date stamp, damaged files, safe saving, the peek, the golden file.
#include "persist/replay_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/core_script.h"
#include "core/scoring.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the little-endian 32-bit field that starts at byte offset `at` as a signed value, so
// negative fields such as rejump compare directly.
int32_t le32(const Bytes& b, int at) { return int32_t(bytes_get_le32(b.data() + at)); }

// Builds a calendar day for replay_stamp_date; the month is zero-based as in std::tm, so day(5,
// 10, 2005) is 5 Nov 2005, and tm_year counts from 1900.
std::tm day(int mday, int month, int year)
{
    std::tm t{};
    t.tm_mday = mday;
    t.tm_mon = month;
    t.tm_year = year - 1900;
    return t;
}

// A record as a finished game leaves it: header values, three runs and the closing step.
Replay* sample_replay()
{
    // The caller owns the returned record and releases it with replay_free.
    Replay* r = replay_create(REPLAY_CAPACITY);
    std::strcpy(r->player_name, "Ann Lee");
    replay_stamp_date(r->date, day(5, 10, 2005));
    r->score = 1234;
    r->floor = 120;
    r->combo = 17;
    r->rejump = -1;
    r->seed = 1501169514;
    // Each step pairs an input state with a repeat count; the second step repeats 70000 times,
    // more than two bytes can hold, so the whole four-byte repeat field is exercised.
    r->steps[0] = {0, 20};
    r->steps[1] = {INPUT_LEFT | INPUT_JUMP, 70000};
    r->steps[2] = {INPUT_RIGHT, 0};
    r->steps[3] = {INPUT_REPLAY_END, 0};
    r->step_count = 4;
    return r;
}

// The file's bytes of a record whose checksum has been made to fit.
Bytes sealed(Replay* r)
{
    // Setting the checksum before encoding makes the bytes pass the decoder's check; the damage
    // cases below then alter single bytes of such a good copy.
    r->checksum = replay_checksum(r);
    return replay_encode(r);
}

class ReplayFileTest : public TempDirTest {
protected:
    // Goes through the text writer so that any bytes, damaged ones included, can be planted as a
    // file.
    void save_bytes(const std::string& path, const Bytes& b) { write_text(path, std::string(b.begin(), b.end())); }
};

TEST_F(ReplayFileTest, SaveWritesTheLayoutByteForByteAndLoadReadsItBack)
{
    Replay* r = sample_replay();
    ASSERT_EQ(replay_save("a.krp", r, 4, 0), 0);
    const Bytes b = raw_bytes("a.krp");
    // A 98-byte header plus five bytes per step: 98 + 5 * 4 = 118.
    ASSERT_EQ(b.size(), 98u + 5 * 4);
    EXPECT_EQ(std::memcmp(b.data(), "KRP130", 6), 0);
    // The step count follows the six-byte magic; the name at 10 and the date at 42 take 32 bytes
    // each, then five 32-bit values run from 74 to 90 and the checksum sits at 94.
    EXPECT_EQ(le32(b, 6), 4);
    EXPECT_EQ(std::memcmp(b.data() + 10, r->player_name, 32), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 10), "Ann Lee");
    EXPECT_EQ(std::memcmp(b.data() + 42, r->date, 32), 0);
    EXPECT_EQ(le32(b, 74), 1234);
    EXPECT_EQ(le32(b, 78), 120);
    EXPECT_EQ(le32(b, 82), 17);
    EXPECT_EQ(le32(b, 86), -1);
    EXPECT_EQ(le32(b, 90), 1501169514);
    EXPECT_EQ(uint32_t(le32(b, 94)), replay_checksum(r));
    // Each step: repeat first, then the state byte.
    EXPECT_EQ(le32(b, 98 + 5), 70000);
    // Step 1 starts at 98 + 5 = 103; its repeat fills bytes 103 to 106 and its state byte is at
    // 107.
    EXPECT_EQ(b[98 + 5 + 4], INPUT_LEFT | INPUT_JUMP);
    // Step 3, the closing step, starts at 98 + 15 = 113, so its state byte at 117 is the file's
    // last byte.
    EXPECT_EQ(b[98 + 15 + 4], INPUT_REPLAY_END);

    Replay* back = replay_load("a.krp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->step_count, 4);
    EXPECT_EQ(std::memcmp(back->player_name, r->player_name, 32), 0);
    EXPECT_EQ(std::memcmp(back->date, r->date, 32), 0);
    EXPECT_EQ(back->checksum, r->checksum);
    // Re-encoding the loaded record must give exactly the bytes on disk, which checks every field,
    // steps included.
    EXPECT_EQ(replay_encode(back), b);
    replay_free(back);
    replay_free(r);
}

TEST_F(ReplayFileTest, AnIdleGameMakesA108ByteFile)
{
    Replay* r = replay_create(REPLAY_CAPACITY);
    r->steps[0] = {0, 300};
    r->steps[1] = {INPUT_REPLAY_END, 0};
    // Here the save stamps the date (last argument 1); only the size is checked: 98 + 2 * 5 = 108.
    ASSERT_EQ(replay_save("idle.krp", r, 2, 1), 0);
    EXPECT_EQ(raw_bytes("idle.krp").size(), 108u);
    replay_free(r);
}

TEST(ReplayDate, StampHasTheVisibleDateThenTheHiddenMark)
{
    char date[32];
    std::memset(date, 'x', sizeof date);
    replay_stamp_date(date, day(5, 10, 2005));
    // Eleven bytes of visible day, month name and year, then a NUL, then the hidden mark up to
    // byte 30; only 31 bytes are compared.
    const char expected[31] = " 5 Nov 2005\0  Krestal 130 krp ";
    EXPECT_EQ(std::memcmp(date, expected, 31), 0);
    EXPECT_EQ(date[31], 'x'); // the last byte keeps what it held
    // A two-digit day fills both places, where day 5 above got a leading space; STREQ stops at the
    // NUL and so sees only the visible date.
    replay_stamp_date(date, day(31, 0, 2026));
    EXPECT_STREQ(date, "31 Jan 2026");
}

TEST_F(ReplayFileTest, StampingUsesTodayAndAnUnstampedSaveKeepsTheDateOfTheFileItReplaces)
{
    Replay* r = sample_replay();
    // With stamping on, the save writes today's local date into the record itself as well as into
    // the file.
    ASSERT_EQ(replay_save("a.krp", r, 4, 1), 0);
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    char expected[32];
    replay_stamp_date(expected, today);
    EXPECT_STREQ(r->date, expected);
    // A rename rewrites the file unstamped: the file's date survives a record that holds another.
    Replay* renamed = replay_load("a.krp");
    ASSERT_NE(renamed, nullptr);
    std::strcpy(renamed->player_name, "Bob");
    std::strcpy(renamed->date, "other");
    // Saved unstamped over an existing file, the record's "other" is not written and the file's
    // previous date stays.
    ASSERT_EQ(replay_save("a.krp", renamed, renamed->step_count, 0), 0);
    Replay* back = replay_load("a.krp");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->player_name, "Bob");
    EXPECT_STREQ(back->date, expected);
    replay_free(back);
    replay_free(renamed);
    replay_free(r);
}

TEST_F(ReplayFileTest, DamagedFilesAreRefused)
{
    Replay* r = sample_replay();
    // One sealed good copy; each case below patches or truncates a copy of it.
    const Bytes good = sealed(r);
    Replay* nameless = sample_replay();
    std::memset(nameless->player_name, 'A', 32);
    Replay* dateless = sample_replay();
    std::memset(dateless->date, '7', 32);
    struct Case {
        const char* what;
        Bytes bytes;
        ReplayFault fault; // what the unchecked decoder says
    };
    // Copies the good bytes and overwrites them with the patch, starting at offset `at`.
    auto with = [&](int at, std::vector<unsigned char> patch) {
        Bytes b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + at);
        return b;
    };
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + size); };
    // The good checksum, from which sum + 1 is stored at offset 94 in little-endian byte order.
    const uint32_t sum = replay_checksum(r);
    // A cut inside the 98-byte header reads as not a replay, while any step count whose steps do
    // not fit, negative and huge ones included, is a step-count fault; a byte changed at 42 + 20,
    // past the date's NUL, still breaks the checksum, so the checksum covers the whole date field.
    const Case cases[] = {
        {"wrong magic", with(0, {'K', 'R', 'P', '1', '3', '1'}), REPLAY_FAULT_NOT_A_REPLAY},
        {"cut inside the header", cut(60), REPLAY_FAULT_NOT_A_REPLAY},
        {"cut inside the last step", cut(good.size() - 1), REPLAY_FAULT_STEP_COUNT},
        {"step count past the end", with(6, {5, 0, 0, 0}), REPLAY_FAULT_STEP_COUNT},
        {"huge step count", with(6, {0xff, 0xff, 0xff, 0x7f}), REPLAY_FAULT_STEP_COUNT},
        {"negative step count", with(6, {0xff, 0xff, 0xff, 0xff}), REPLAY_FAULT_STEP_COUNT},
        {"no NUL in the name", sealed(nameless), REPLAY_FAULT_TEXT},
        {"no NUL in the date", sealed(dateless), REPLAY_FAULT_TEXT},
        {"checksum off by one",
         with(94, {uint8_t(sum + 1), uint8_t((sum + 1) >> 8), uint8_t((sum + 1) >> 16), uint8_t((sum + 1) >> 24)}),
         REPLAY_FAULT_CHECKSUM},
        {"a score changed", with(74, {0xd3}), REPLAY_FAULT_CHECKSUM},
        {"hidden date tail changed", with(42 + 20, {'k'}), REPLAY_FAULT_CHECKSUM},
        {"a step changed", with(98 + 5 * 2, {1}), REPLAY_FAULT_CHECKSUM},
        {"empty", {}, REPLAY_FAULT_NOT_A_REPLAY},
    };
    // Each case must be refused by replay_load and by replay_decode, and replay_decode_unchecked
    // must report the listed fault.
    for (const Case& c : cases) {
        save_bytes("bad.krp", c.bytes);
        EXPECT_EQ(replay_load("bad.krp"), nullptr) << c.what;
        EXPECT_EQ(replay_decode(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        ReplayFault fault = REPLAY_FAULT_NONE;
        Replay* as_is = replay_decode_unchecked(c.bytes.data(), c.bytes.size(), &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        // Only a whole record with a wrong sum or an open text is handed over, its texts ended.
        EXPECT_EQ(as_is != nullptr, fault == REPLAY_FAULT_CHECKSUM || fault == REPLAY_FAULT_TEXT) << c.what;
        if (as_is) {
            EXPECT_TRUE(std::memchr(as_is->player_name, 0, 32) && std::memchr(as_is->date, 0, 32)) << c.what;
            replay_free(as_is);
        }
    }
    ASSERT_EQ(mkdir("folder.krp", 0755), 0);
    ASSERT_EQ(mkfifo("pipe.krp", 0644), 0); // never opened: a pipe would hold the game up
    // A directory, a pipe and a missing path all load as null.
    for (const char* path : {"folder.krp", "pipe.krp", "missing.krp"})
        EXPECT_EQ(replay_load(path), nullptr) << path;
    // The intact bytes load, with trailing bytes ignored.
    Bytes longer = good;
    longer.push_back(0x55);
    Replay* ok = replay_decode(longer.data(), longer.size());
    EXPECT_NE(ok, nullptr);
    replay_free(ok);
    replay_free(nameless);
    replay_free(dateless);
    replay_free(r);
}

TEST_F(ReplayFileTest, AFailedSaveReportsFailureAndKeepsTheOldFile)
{
    Replay* r = sample_replay();
    // This first save makes the file that each failed save below must leave unchanged, byte for
    // byte.
    ASSERT_EQ(replay_save("keep.krp", r, 4, 0), 0);
    const Bytes before = raw_bytes("keep.krp");
    r->score = 99;
    ASSERT_EQ(mkdir("keep.krp.tmp", 0755), 0); // the file beside it cannot be written
    // The save writes through "keep.krp.tmp"; when that file cannot be made, -1 is returned and
    // the old file is left as it was.
    EXPECT_EQ(replay_save("keep.krp", r, 4, 0), -1);
    EXPECT_EQ(raw_bytes("keep.krp"), before);
    ASSERT_EQ(rmdir("keep.krp.tmp"), 0);
    ASSERT_EQ(symlink("/dev/full", "keep.krp.tmp"), 0); // a planted link is not followed
    EXPECT_EQ(replay_save("keep.krp", r, 4, 0), -1);
    EXPECT_EQ(raw_bytes("keep.krp"), before);
    // A missing directory, a directory as the target and a step count above REPLAY_MAX_STEPS each
    // fail with -1.
    EXPECT_EQ(replay_save("no_such_dir/x.krp", r, 4, 1), -1);
    ASSERT_EQ(mkdir("dir.krp", 0755), 0);
    EXPECT_EQ(replay_save("dir.krp", r, 4, 1), -1);
    EXPECT_EQ(replay_save("x.krp", r, REPLAY_MAX_STEPS + 1, 1), -1);
    struct stat st;
    // The failed saves leave no temporary file beside their targets.
    EXPECT_NE(stat("no_such_dir/x.krp.tmp", &st), 0);
    EXPECT_NE(stat("dir.krp.tmp", &st), 0); // nothing left behind
    replay_free(r);
}

TEST_F(ReplayFileTest, PeekReadsHeaderValuesAndTellsWhatItFound)
{
    Replay* r = sample_replay();
    Bytes b = sealed(r);
    // Flipping the checksum's low bit makes loading fail, yet peek still reads the header values.
    b[94] ^= 1; // a failing checksum still peeks
    save_bytes("a.krp", b);
    save_bytes("foreign.krp", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0});
    // The magic is right but only two bytes of the step count are present; peek still answers
    // VALUE, with 0.
    save_bytes("short.krp", Bytes{'K', 'R', 'P', '1', '3', '0', 2, 0});
    ASSERT_EQ(mkdir("folder.krp", 0755), 0);
    struct Case {
        const char* path;
        int which;
        ReplayPeek found;
        int32_t value;
    };
    // Selector 7 names no field and gives VALUE with 0; a foreign magic gives NOT_A_REPLAY with
    // -1; a missing file or a directory gives UNREADABLE with 0.
    const Case cases[] = {
        {"a.krp", REPLAY_PEEK_SCORE, REPLAY_PEEK_VALUE, 1234},
        {"a.krp", REPLAY_PEEK_COMBO, REPLAY_PEEK_VALUE, 17},
        {"a.krp", REPLAY_PEEK_FLOOR, REPLAY_PEEK_VALUE, 120},
        {"a.krp", 7, REPLAY_PEEK_VALUE, 0},
        {"short.krp", REPLAY_PEEK_SCORE, REPLAY_PEEK_VALUE, 0},
        {"foreign.krp", REPLAY_PEEK_SCORE, REPLAY_PEEK_NOT_A_REPLAY, -1},
        {"missing.krp", REPLAY_PEEK_SCORE, REPLAY_PEEK_UNREADABLE, 0},
        {"folder.krp", REPLAY_PEEK_SCORE, REPLAY_PEEK_UNREADABLE, 0},
    };
    for (const Case& c : cases) {
        // The preset 12345 shows that peek writes the value on every outcome.
        int32_t value = 12345;
        EXPECT_EQ(replay_peek(c.path, c.which, &value), c.found) << c.path << " " << c.which;
        EXPECT_EQ(value, c.value) << c.path << " " << c.which;
    }
    replay_free(r);
}

// The golden file: a recorded game saved once by this code. It must keep loading to the same header,
// re-save to the same bytes and play back to the score, floor and combo its header holds.
// KRESTAL_WRITE_GOLDEN=1 records it again from the bot, on purpose.
constexpr unsigned GOLDEN_SRAND = 43;
// Expected values of the recorded golden file, matching what write_golden prints.
constexpr int32_t GOLDEN_STEPS = 143;
constexpr int32_t GOLDEN_SEED = 518731871;
constexpr int32_t GOLDEN_SCORE = 145;
constexpr int32_t GOLDEN_FLOOR = 12;
constexpr int32_t GOLDEN_COMBO = 5;
constexpr uint32_t GOLDEN_CHECKSUM = 4281148746u;

std::string golden_path() { return golden_replay_path("golden_game.krp"); }

void write_golden()
{
    auto game = std::make_unique<Game>();
    // The bot's two seed arguments derive from GOLDEN_SRAND: 43 and 43 * 77 = 3311.
    script_play_bot_game(*game, GOLDEN_SRAND, GOLDEN_SRAND * 77, 200000);
    Replay* r = game->replay.record;
    // The header's score, floor and combo are copied from the player once the bot game ends.
    r->score = score_shown(game->player);
    r->floor = game->player.floor;
    r->combo = game->player.best_combo;
    // Month 11 is December, which the test below expects as "13 Dec 2026".
    replay_stamp_date(r->date, day(13, 11, 2026));
    // Saved unstamped so that the fixed date is kept; the step count passed is cursor + 2.
    ASSERT_EQ(replay_save(golden_path().c_str(), r, game->replay.cursor + 2, 0), 0);
    std::printf("golden: steps %d seed %d score %d floor %d combo %d checksum %u\n", r->step_count, r->seed, r->score,
                r->floor, r->combo, r->checksum);
    script_end(*game);
}

TEST_F(ReplayFileTest, GoldenFileKeepsItsBytesAndItsGame)
{
    // The golden file is recorded anew only when a rewrite is requested; otherwise the stored file
    // is checked as it is.
    if (golden_rewrite_requested())
        write_golden();
    const Bytes golden = raw_bytes(golden_path());
    Replay* r = replay_load(golden_path().c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->step_count, GOLDEN_STEPS);
    EXPECT_STREQ(r->player_name, "Gorvin");
    EXPECT_STREQ(r->date, "13 Dec 2026");
    EXPECT_EQ(r->seed, GOLDEN_SEED);
    EXPECT_EQ(r->rejump, 0);
    EXPECT_EQ(r->score, GOLDEN_SCORE);
    EXPECT_EQ(r->floor, GOLDEN_FLOOR);
    EXPECT_EQ(r->combo, GOLDEN_COMBO);
    EXPECT_EQ(r->checksum, GOLDEN_CHECKSUM);
    EXPECT_EQ(replay_checksum(r), GOLDEN_CHECKSUM);
    // Saving the loaded record unstamped to a new file must reproduce the golden bytes exactly.
    ASSERT_EQ(replay_save("again.krp", r, r->step_count, 0), 0);
    EXPECT_EQ(raw_bytes("again.krp"), golden);

    auto game = std::make_unique<Game>();
    script_begin_playback(*game, r); // the game owns the record now
    const Player& player = game->player;
    // Playback advances one tick at a time, with inputs taken from the replay, until the player
    // dies or 200000 ticks have passed.
    while (player.dead == 0 && game->play.tick_count < 200000)
        tick_run(*game, script_tick_input(*game, 0));
    EXPECT_EQ(score_shown(player), GOLDEN_SCORE);
    EXPECT_EQ(player.floor, GOLDEN_FLOOR);
    EXPECT_EQ(player.best_combo, GOLDEN_COMBO);
    script_end(*game);
}

// Saving and renaming keep the same number of typed characters, and a shorter name leaves nothing of
// the one before it in the stored field.
TEST(ReplayPlayerName, IsCutToTheTypedLimitAndClearsTheRestOfTheField)
{
    Replay r{};
    const std::string long_name(40, 'n');
    // Forty characters are cut down to REPLAY_TYPED_NAME_CHARS.
    replay_set_player_name(&r, long_name.c_str());
    EXPECT_EQ(std::string(r.player_name), long_name.substr(0, REPLAY_TYPED_NAME_CHARS));
    replay_set_player_name(&r, "Bo");
    EXPECT_STREQ(r.player_name, "Bo");
    // From index 2, the NUL after "Bo", to the end of the field, every byte must be zero, so no
    // 'n' of the longer name is left.
    for (std::size_t i = 2; i < sizeof r.player_name; ++i)
        EXPECT_EQ(r.player_name[i], 0) << i;
}

} // namespace
