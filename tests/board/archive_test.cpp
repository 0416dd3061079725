// Export and import: every game out of one board and into another, through PostgreSQL and back to
// SQLite when KRESTAL_TEST_POSTGRES names a database; damaged, cheated and missing files refused with
// their reasons; lists that cannot be read refused whole.
#include "board/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "board/board_fixture.h"
#include "board/submission.h"

namespace {

// Acceptance time of the first golden game, in seconds; each later one is 60 s after the one
// before.
constexpr int64_t FIRST_ACCEPTED = 1765600000;
// This order gives the entries ids 1 to 3, which the export names its files by.
const char* const GOLDENS[] = {"golden_game.krp", "bot_climb_100.krp", "bot_rejump.krp"};

class ArchiveTest : public TempFolderTest {
protected:
    // A database at `where`, empty.
    std::unique_ptr<BoardDb> open_empty(const std::string& where)
    {
        // A PostgreSQL database outlives the test, so every board table in it is dropped through
        // psql first. An SQLite path is opened as it stands.
        if (db_is_postgres(where)) {
            const std::string drop = "psql -q '" + where + "' -c '" + BOARD_DROP_TABLES + "'";
            EXPECT_EQ(std::system(drop.c_str()), 0);
        }
        std::string error;
        std::unique_ptr<BoardDb> db = db_open(where, error);
        // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(db) << error;
        return db;
    }

    // A board holding the golden games, each accepted a minute after the one before.
    std::unique_ptr<BoardDb> golden_board()
    {
        std::unique_ptr<BoardDb> db = open_empty(dir + "/first.db");
        for (std::size_t i = 0; i < std::size(GOLDENS); i++)
            EXPECT_EQ(submission_judge(*db, board_golden(GOLDENS[i]), FIRST_ACCEPTED + 60 * int64_t(i)).status, 201);
        return db;
    }

    static std::vector<BoardEntry> entries_of(BoardDb& db)
    {
        // Rows are sorted by id so comparisons do not depend on the score order.
        std::vector<BoardEntry> rows = db.table(BOARD_SCORE, BOARD_TABLE_MAX, 0);
        std::sort(rows.begin(), rows.end(), [](const BoardEntry& a, const BoardEntry& b) { return a.id < b.id; });
        return rows;
    }

    // One line per entry with every field, so a single string comparison checks all of them and
    // shows the differing rows.
    static std::string shown(const std::vector<BoardEntry>& rows)
    {
        std::string text;
        for (const BoardEntry& e : rows)
            text += std::to_string(e.id) + " " + e.player_name + " " + e.date + " " + std::to_string(e.score) + " " +
                    std::to_string(e.floor) + " " + std::to_string(e.combo) + " " + std::to_string(e.ticks) + " " +
                    std::to_string(e.submitted) + "\n";
        return text;
    }

    static constexpr int64_t BOARD_TABLE_MAX = 1000;
};

TEST_F(ArchiveTest, EveryGameGoesOutAndInAgainOnce)
{
    std::unique_ptr<BoardDb> first = golden_board();
    const std::string expected = shown(entries_of(*first));
    std::string from = dir + "/out";
    const ArchiveReport out = archive_export(*first, from);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.stored, std::size(GOLDENS));
    for (std::size_t i = 0; i < std::size(GOLDENS); i++)
        EXPECT_EQ(raw_bytes(from + "/" + std::to_string(i + 1) + ".krp"), board_golden(GOLDENS[i])) << GOLDENS[i];
    // Through PostgreSQL when there is one, then into a fresh SQLite file.
    std::vector<std::string> next;
    // The data is chained through each database in turn: the first board's export goes into
    // PostgreSQL (when set), that database's export goes into last.db. The SQLite result therefore
    // holds what passed through PostgreSQL.
    if (const char* pg = std::getenv("KRESTAL_TEST_POSTGRES"))
        next.push_back(pg);
    next.push_back(dir + "/last.db");
    for (const std::string& where : next) {
        std::unique_ptr<BoardDb> db = open_empty(where);
        const ArchiveReport in = archive_import(*db, from);
        EXPECT_EQ(in.error, "") << where;
        EXPECT_EQ(in.stored, std::size(GOLDENS)) << where;
        EXPECT_TRUE(in.refusals.empty()) << where << ": " << in.refusals[0];
        EXPECT_EQ(shown(entries_of(*db)), expected) << where;
        // Importing the same folder again stores nothing and counts every game as already present.
        // The entry count stays at three.
        const ArchiveReport again = archive_import(*db, from);
        EXPECT_EQ(again.stored, 0u) << where;
        EXPECT_EQ(again.present, std::size(GOLDENS)) << where;
        EXPECT_EQ(db->count(), int64_t(std::size(GOLDENS))) << where;
        // The export folder is named by this database's index in next (out0, out1), and the next
        // round imports from it.
        from = dir + "/out" + std::to_string(&where - &next[0]);
        ASSERT_EQ(archive_export(*db, from).error, "") << where;
    }
}

TEST_F(ArchiveTest, FilesThatDoNotHoldAreRefusedWithTheirReasonsAndTheOthersImported)
{
    const std::string from = dir + "/out";
    ASSERT_EQ(archive_export(*golden_board(), from).error, "");
    Bytes damaged = board_golden("bot_climb_100.krp");
    // Flipping one bit of a byte in the name spoils the checksum, so the file is refused as not
    // valid.
    damaged[REPLAY_AT_NAME] ^= 0x20;
    // The score is changed and the checksum refitted, so only playing the game again catches it.
    // 655 is the score the game really gives.
    const Bytes cheat = board_altered("bot_rejump.krp", [](Replay& r) { r.score = 9999; });
    write_bytes(from + "/2.krp", damaged);
    write_bytes(from + "/3.krp", cheat);
    std::string list = read_text(from + "/" + ARCHIVE_LIST);
    // The list's last character, its closing bracket, becomes a comma so that entries 4 and 5 can
    // be appended.
    list.back() = ',';
    list += R"({"id": 4, "submitted": "2026-01-01T00:00:00Z"}, {"id": 5, "submitted": "2026-01-01T00:00:00Z"}])";
    write_text(from + "/" + ARCHIVE_LIST, list);
    // Entry 4 gets no file, and entry 5 gets a directory in place of its file.
    ASSERT_EQ(mkdir((from + "/5.krp").c_str(), 0755), 0);
    std::unique_ptr<BoardDb> db = open_empty(dir + "/second.db");
    const ArchiveReport in = archive_import(*db, from);
    EXPECT_EQ(in.error, "");
    // Only 1.krp is stored.
    EXPECT_EQ(in.stored, 1u);
    const char* const reasons[] = {"2.krp: not a valid Krestal replay",
                                   "3.krp: differs: played again the game gives score 655",
                                   "4.krp: No such file or directory", "5.krp: not an ordinary file"};
    ASSERT_EQ(in.refusals.size(), std::size(reasons));
    for (std::size_t i = 0; i < std::size(reasons); i++)
        EXPECT_EQ(in.refusals[i].rfind(reasons[i], 0), 0u) << in.refusals[i];
    EXPECT_EQ(db->count(), 1);
}

TEST_F(ArchiveTest, AListThatCannotBeReadImportsNothing)
{
    struct Case {
        const char* what;
        const char* list; // null: no list
        const char* error;
    };
    const Case cases[] = {
        {"no list", nullptr, "No such file or directory"},
        {"not JSON", "[{\"id\": 1,", "not a list of entries"},
        {"not a list", "{\"id\": 1}", "not a list of entries"},
        {"no time", "[{\"id\": 1}]", "an entry without its id or time"},
        {"a time that is not one", "[{\"id\": 1, \"submitted\": \"yesterday\"}]", "an entry without its id or time"},
        {"no id", "[{\"submitted\": \"2026-01-01T00:00:00Z\"}]", "an entry without its id or time"},
        {"an id below 1", "[{\"id\": -1, \"submitted\": \"2026-01-01T00:00:00Z\"}]", "an entry without its id or time"},
    };
    std::unique_ptr<BoardDb> db = open_empty(dir + "/board.db");
    for (const Case& k : cases) {
        // Each case has its own folder named by its index, holding a valid 1.krp, so only the list
        // can cause the refusal.
        const std::string from = dir + "/" + std::to_string(&k - cases);
        ASSERT_EQ(mkdir(from.c_str(), 0755), 0);
        write_bytes(from + "/1.krp", board_golden("golden_game.krp"));
        if (k.list != nullptr)
            write_text(from + "/" + ARCHIVE_LIST, k.list);
        const ArchiveReport in = archive_import(*db, from);
        // Only a part of the error message is required to appear.
        EXPECT_NE(in.error.find(k.error), std::string::npos) << k.what << ": " << in.error;
    }
    // No case stores the valid game: a list that cannot be read refuses the whole import.
    EXPECT_EQ(db->count(), 0);
}

} // namespace
