/*
 * Tests the local highscore table: its default rows, which results qualify and where they land for
 * each sort key, the fixed per-entry hash, and the checks made when a stored table is read. Rows
 * are written as Row literals that fill() copies into a zeroed table and expect_rows() compares
 * place by place. The file cases write a table uncompressed through stored_defaults(), then flip
 * one byte or cut the length, and read it back into a table reset to other rows.
 */
#include "persist/highscore.h"

#include <cstring>

#include "support/temp_dir.h"

namespace {
struct Row {
    const char* name;
    uint32_t score, floor, combo;
};

// memset first zeroes every byte, including those after each name's NUL, so whole-record
// comparisons don't depend on what the stack held; each name must fit the entry's name field for
// strcpy.
void fill(HighscoreTable& table, const Row (&rows)[HIGHSCORE_PLACES])
{
    std::memset(&table, 0, sizeof table);
    for (int i = 0; i < HIGHSCORE_PLACES; i++) {
        std::strcpy(table.entries[i].name, rows[i].name);
        table.entries[i].score = rows[i].score;
        table.entries[i].floor = rows[i].floor;
        table.entries[i].combo = rows[i].combo;
    }
}

void expect_rows(const HighscoreTable& table, const Row (&rows)[HIGHSCORE_PLACES])
{
    for (int i = 0; i < HIGHSCORE_PLACES; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(table.entries[i].name, rows[i].name);
        EXPECT_EQ(table.entries[i].score, rows[i].score);
        EXPECT_EQ(table.entries[i].floor, rows[i].floor);
        EXPECT_EQ(table.entries[i].combo, rows[i].combo);
    }
}

// The five rows descend in score, floor and combo at once, which is why a sort by any one key
// leaves them in place.
const Row DEFAULTS[HIGHSCORE_PLACES] = {
    {"KRS", 904, 58, 18}, {"KRS", 695, 47, 15}, {"KRS", 471, 35, 11}, {"KRS", 279, 23, 7}, {"KRS", 119, 11, 3},
};
} // namespace

TEST(HighscoreTable, DefaultsAreTheFixedRowsSortedByEveryKey)
{
    HighscoreTable* table = highscore_table_new();
    ASSERT_NE(table, nullptr);
    std::memset(table, 0x5A, sizeof *table); // bytes after the name's NUL must not leak through
    highscore_table_reset(table, HIGHSCORE_DEFAULT_NAME, HIGHSCORE_DEFAULT_START, HIGHSCORE_DEFAULT_END);
    expect_rows(*table, DEFAULTS);
    for (int kind : {HS_SCORE, HS_FLOOR, HS_COMBO}) {
        HighscoreTable sorted = *table;
        highscore_sort(&sorted, kind);
        EXPECT_EQ(std::memcmp(&sorted, table, sizeof sorted), 0) << "kind " << kind;
    }
    highscore_table_free(table);
}

// Every case starts from the default rows unless it gives its own.
TEST(HighscoreTable, QualifyInsertAndSort)
{
    struct Case {
        const char* what;
        int kind;
        Row result;
        bool own_rows;
        Row start[HIGHSCORE_PLACES];
        bool qualifies;
        Row expected[HIGHSCORE_PLACES];
    };
    // All five rows sit at a floor of 10000000; a result with that same floor qualifies, yet
    // inserting it changes no row.
    const Row ceiling[HIGHSCORE_PLACES] = {{"A", 1, 10000000, 0},
                                           {"B", 1, 10000000, 0},
                                           {"C", 1, 10000000, 0},
                                           {"D", 1, 10000000, 0},
                                           {"E", 1, 10000000, 0}};
    // clang-format off
    const Case cases[] = {
        {"keys at the ceiling are never overwritten", HS_FLOOR, {"NEW", 5, 10000000, 0}, true,
         {ceiling[0], ceiling[1], ceiling[2], ceiling[3], ceiling[4]}, true,
         {ceiling[0], ceiling[1], ceiling[2], ceiling[3], ceiling[4]}},
        {"tie with the fifth stays at the bottom", HS_SCORE, {"NEW", 119, 1, 1}, false, {}, true,
         {{"KRS", 904, 58, 18}, {"KRS", 695, 47, 15}, {"KRS", 471, 35, 11}, {"KRS", 279, 23, 7}, {"NEW", 119, 1, 1}}},
        {"new best climbs to the top", HS_COMBO, {"TOP", 50, 2, 40}, false, {}, true,
         {{"TOP", 50, 2, 40}, {"KRS", 904, 58, 18}, {"KRS", 695, 47, 15}, {"KRS", 471, 35, 11}, {"KRS", 279, 23, 7}}},
        {"below the fifth", HS_FLOOR, {"LOW", 500, 10, 99}, false, {}, false, {}},
        {"score 0 with a record floor", HS_FLOOR, {"ZER", 0, 500, 0}, false, {}, false, {}},
        {"higher of two equal lowest is replaced", HS_FLOOR, {"NEW", 10, 50, 1}, true,
         {{"AAA", 1, 58, 0}, {"BBB", 1, 47, 0}, {"CCC", 1, 11, 0}, {"DDD", 1, 35, 0}, {"EEE", 1, 11, 0}}, true,
         {{"AAA", 1, 58, 0}, {"NEW", 10, 50, 1}, {"BBB", 1, 47, 0}, {"DDD", 1, 35, 0}, {"EEE", 1, 11, 0}}},
        {"unsigned keys: a huge floor beats them all", HS_FLOOR, {"BIG", 1, 0x80000000u, 0}, false, {}, true,
         {{"BIG", 1, 0x80000000u, 0}, {"KRS", 904, 58, 18}, {"KRS", 695, 47, 15}, {"KRS", 471, 35, 11},
          {"KRS", 279, 23, 7}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HighscoreTable table;
        fill(table, c.own_rows ? c.start : DEFAULTS);
        const Row& r = c.result;
        // qualifies returns 1 or 0: a zero score is refused even with a floor above every row, and
        // a floor of 10 is below the fifth's 11.
        ASSERT_EQ(highscore_qualifies(&table, r.name, r.score, r.floor, r.combo, c.kind), c.qualifies ? 1 : 0);
        if (!c.qualifies)
            continue;
        // In the tie case the start floors are 58, 47, 11, 35, 11: the result with floor 50 takes
        // the place of CCC, the first of the two 11s, and the sort then gives 58, 50, 47, 35, 11
        // with EEE last. A score of 119, equal to the fifth, also qualifies and replaces that
        // fifth row.
        highscore_insert(&table, r.name, r.score, r.floor, r.combo, c.kind);
        highscore_sort(&table, c.kind);
        expect_rows(table, c.expected);
    }
}

// Stored tables carry these hashes: the expected values are fixed numbers, not the formula again.
TEST(HighscoreTable, HashCoversScoreFloorAndNameOnly)
{
    // Value-initialised, so the name bytes after "AB" start as zero.
    HighscoreEntry e{};
    std::strcpy(e.name, "AB");
    e.score = 7;
    e.floor = 3;
    e.combo = 9;
    EXPECT_EQ(highscore_entry_hash(&e), 1999250);
    e.combo = 1234;
    EXPECT_EQ(highscore_entry_hash(&e), 1999250);
    e.name[3] = 'Z'; // after the NUL: no meaning
    EXPECT_EQ(highscore_entry_hash(&e), 1999250);
    // Only the second letter changes, so the drop to 1999124 pins how a byte above 127 enters the
    // hash.
    e.name[1] = static_cast<char>(0xC4); // bytes count as signed
    EXPECT_EQ(highscore_entry_hash(&e), 1999124);
}

class HighscoreFileTest : public TempDirTest {
protected:
    // Writes the default table, changed by `change` when given, uncompressed, so offsets in the file
    // are offsets in the record.
    static std::vector<unsigned char> stored_defaults(void (*change)(HighscoreTable&) = nullptr)
    {
        HighscoreTable table;
        // The table is reset from fixed arguments, so every call without a change writes the same
        // bytes.
        highscore_table_reset(&table, "KRS", 1000, 0);
        if (change)
            change(table);
        PACKFILE* f = pack_fopen("table.bin", F_WRITE);
        EXPECT_EQ(highscore_table_write(&table, f), 0);
        pack_fclose(f);
        return raw_bytes("table.bin");
    }
};

TEST_F(HighscoreFileTest, ReadChecksEveryHash)
{
    const std::vector<unsigned char> good = stored_defaults();
    // The file must be exactly HIGHSCORE_TABLE_FILE_SIZE bytes; the cases' offsets take each entry
    // as 24 bytes, with the score at byte 8, the combo at 16 and byte 21 inside the hash.
    ASSERT_EQ(good.size(), size_t(HIGHSCORE_TABLE_FILE_SIZE));
    enum Change { NONE, FLIP, CUT };
    struct Case {
        const char* what;
        Change change;
        size_t offset; // byte to flip, or the length to cut to
        int expected;
        void (*written)(HighscoreTable&) = nullptr; // a table written that way, with matching hashes
    };
    // clang-format off
    const Case cases[] = {
        {"untouched", NONE, 0, 1},
        // No NUL in the name: its hash stops after 8 bytes and matches, but the name is refused.
        {"unterminated name", NONE, 0, 0,
         [](HighscoreTable& t) { std::memcpy(t.entries[2].name, "ABCDEFGH", 8); }},
        {"letter of a name", FLIP, 24 * 2 + 1, 0},
        {"combo only", FLIP, 24 * 3 + 16, 1},
        {"score of the last entry", FLIP, 24 * 4 + 8, 0},
        {"hash byte", FLIP, 24 * 1 + 21, 0},
        {"cut inside the last hash", CUT, HIGHSCORE_TABLE_FILE_SIZE - 2, 0},
        {"empty", CUT, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with written builds its own file whose hashes match, so only the unterminated
        // name can make it fail.
        std::vector<unsigned char> bytes = c.written ? stored_defaults(c.written) : good;
        if (c.change == CUT)
            bytes.resize(c.offset);
        if (c.change == FLIP)
            bytes[c.offset] ^= 0x01;
        write_text("table.bin", std::string(bytes.begin(), bytes.end()));
        HighscoreTable table;
        // Resetting to other rows first gives the read a filled table to overwrite.
        highscore_table_reset(&table, "ZZZ", 500, 0);
        PACKFILE* f = pack_fopen("table.bin", F_READ);
        ASSERT_NE(f, nullptr);
        // Flipping a combo bit still reads as good (1) because the hash leaves the combo out, as
        // the hash test shows; every other flip, the cut inside the last hash and the empty file
        // give 0.
        EXPECT_EQ(highscore_table_read(&table, f), c.expected);
        pack_fclose(f);
    }
}
