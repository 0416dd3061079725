// leaderboard.cache and leaderboard.sent: round trips, and damaged or foreign files taken as none.
#include "online/board_files.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// Each test below writes BOARD_CACHE_FILE and BOARD_SENT_FILE by their fixed names inside
// TempFolderTest's fixture.
class BoardFilesTest : public TempFolderTest {};

// Only tables 0 and 2 are filled and the rest stay empty, and the row with id 3 is in both, so a
// round trip must keep the tables apart and keep empty ones empty.
WorldTables sample()
{
    WorldTables w;
    w.server = "http://127.0.0.1:8470";
    w.as_of = "2026-12-13";
    w.tables[0] = {{12, "Ann Lee", 5000, 120, 30}, {3, "Bo", 4000, 90, 12}};
    w.tables[2] = {{3, "Bo", 4000, 90, 12}};
    return w;
}

// Row counts are asserted before the rows are walked, so a shorter table stops the check instead
// of indexing past its end.
void expect_same(const WorldTables& a, const WorldTables& b)
{
    EXPECT_EQ(a.server, b.server);
    EXPECT_EQ(a.as_of, b.as_of);
    for (int t = 0; t < WORLD_TABLE_COUNT; t++) {
        ASSERT_EQ(a.tables[t].size(), b.tables[t].size());
        for (std::size_t i = 0; i < a.tables[t].size(); i++) {
            EXPECT_EQ(a.tables[t][i].id, b.tables[t][i].id);
            EXPECT_EQ(a.tables[t][i].name, b.tables[t][i].name);
            EXPECT_EQ(a.tables[t][i].score, b.tables[t][i].score);
            EXPECT_EQ(a.tables[t][i].floor, b.tables[t][i].floor);
            EXPECT_EQ(a.tables[t][i].combo, b.tables[t][i].combo);
        }
    }
}

TEST_F(BoardFilesTest, TheCacheReadsBackForItsOwnBoardOnly)
{
    ASSERT_TRUE(board_files_cache_save(BOARD_CACHE_FILE, sample()));
    WorldTables back;
    ASSERT_TRUE(board_files_cache_load(BOARD_CACHE_FILE, "http://127.0.0.1:8470", &back));
    expect_same(back, sample());
    // A cache written for one server is refused for another, and the refused load also clears what
    // the previous load filled in: as_of is empty afterwards.
    EXPECT_FALSE(board_files_cache_load(BOARD_CACHE_FILE, "http://other:8470", &back));
    EXPECT_TRUE(back.as_of.empty());
    EXPECT_FALSE(board_files_cache_load("missing.cache", "http://127.0.0.1:8470", &back));
}

TEST_F(BoardFilesTest, ADamagedCacheCountsAsNone)
{
    const std::string good = board_files_cache_text(sample());
    std::string too_many = good;
    for (int i = 0; i <= WORLD_ROWS_KEPT; i++) // one row more than a table keeps
        too_many += "floor 1 1 1 1 x\n";
    // Each text breaks one rule: a header with another version, a row with too few fields, id
    // zero, a negative value, a value too large, an unknown table name, a control byte in a name,
    // a line that is no row, an overfull table, an as_of not in the sample's form, no as_of at
    // all, and a NUL byte kept by the explicit length of 30.
    const std::string texts[] = {
        "",
        "krestal leaderboard cache 2\n" + good.substr(good.find('\n') + 1),
        good + "score 1 2 3\n",
        good + "score 0 1 1 1 zero id\n",
        good + "score 1 -5 1 1 negative\n",
        good + "score 1 1 1 99999999999 large\n",
        good + "level 1 1 1 1 no such table\n",
        good + "score 1 1 1 1 bell\x07\n",
        good + "garbage\n",
        too_many,
        "krestal leaderboard cache 1\nserver http://127.0.0.1:8470\nas_of yesterday\n",
        "krestal leaderboard cache 1\nserver http://127.0.0.1:8470\n",
        std::string("krestal leaderboard cache 1\n\0\n", 30),
    };
    for (const std::string& text : texts) {
        WorldTables w = sample();
        // The target starts full, so the empty tables checked next show that a refused parse
        // clears what was there instead of keeping or half-filling it.
        EXPECT_FALSE(board_files_cache_parse(text, &w)) << text;
        for (const auto& table : w.tables)
            EXPECT_TRUE(table.empty());
    }
}

TEST_F(BoardFilesTest, TheSentListKeepsGoodLinesAndTheNewest)
{
    const std::vector<uint32_t> sent = {0x0, 0xdeadbeef, 0x12345678};
    ASSERT_TRUE(board_files_sent_save(BOARD_SENT_FILE, sent));
    EXPECT_EQ(board_files_sent_load(BOARD_SENT_FILE), sent);
    // Only lines of exactly eight lowercase hex digits count: letters that are not hex, three
    // digits, nine digits and upper case are all dropped, which leaves 0xa and 0xc.
    EXPECT_EQ(board_files_sent_parse("0000000a\nzz\n123\n0000000b0\nDEADBEEF\n0000000c\n"),
              (std::vector<uint32_t>{0xa, 0xc}));
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < uint32_t(BOARD_SENT_KEPT) + 5; i++)
        many.push_back(i);
    // With BOARD_SENT_KEPT + 5 values written, parsing drops the oldest five, so the first value
    // kept is 5 and the last is the newest written.
    const std::vector<uint32_t> kept = board_files_sent_parse(board_files_sent_text(many));
    ASSERT_EQ(kept.size(), std::size_t(BOARD_SENT_KEPT));
    EXPECT_EQ(kept.front(), 5u);
    EXPECT_EQ(kept.back(), many.back());
}

} // namespace
