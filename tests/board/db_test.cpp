// The database, on SQLite and, when KRESTAL_TEST_POSTGRES names one, on PostgreSQL: entries and their
// files, duplicates, ranks with ties, pages of the tables, first places, players, the media kept,
// reopening, the migration from the first schema and schema versions.
#include "board/db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "board/board_fixture.h"
#include "support/temp_folder.h"

namespace {

// Each test runs once for each backend; `name` becomes the instance's suffix, and an empty `where`
// means a new SQLite file in the test's own folder.
struct Backend {
    const char* name;
    std::string where;
};

// SQLite is always tested; PostgreSQL is added only when KRESTAL_TEST_POSTGRES is set, and its
// value is passed unchanged to db_open as the connection string.
std::vector<Backend> backends()
{
    std::vector<Backend> b = {{"SQLite", ""}};
    if (const char* pg = std::getenv("KRESTAL_TEST_POSTGRES"))
        b.push_back({"Postgres", pg});
    return b;
}

// Date, ticks and submission time are fixed, so tests vary only the name and the three ranked
// values.
BoardEntry entry(const std::string& name, int score, int floor, int combo)
{
    BoardEntry e;
    e.player_name = name;
    e.date = " 5 Nov 2005";
    e.score = score;
    e.floor = floor;
    e.combo = combo;
    e.ticks = 5000;
    e.submitted = 1765600000;
    return e;
}

// SetUp opens the backend's database and empties it. TearDown drops the database before the
// folder's own teardown runs.
class DbTest : public TempFolderTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        where = GetParam().where.empty() ? dir + "/board.db" : GetParam().where;
        std::string error;
        db = db_open(where, error);
        // A fatal failure here stops SetUp, and gtest then skips the test body, so no test runs
        // with a null `db`.
        ASSERT_TRUE(db) << error;
        wipe();
    }
    void TearDown() override
    {
        db.reset();
        TempFolderTest::TearDown();
    }
    // A PostgreSQL database outlives one test: each starts from empty tables.
    void wipe()
    {
        if (!db_is_postgres(where))
            return;
        // RESTART IDENTITY makes ids start again from 1, as in a fresh SQLite file, so tests that
        // count ids behave alike on both backends.
        const std::string sql = "psql -q '" + where + "' -c 'TRUNCATE media, entries RESTART IDENTITY'";
        ASSERT_EQ(system(sql.c_str()), 0);
    }
    // The game key is "key-" plus the name, so adding the same name twice would be refused as a
    // duplicate and return 0.
    int64_t add(const std::string& name, int score, int floor, int combo)
    {
        return db->insert(entry(name, score, floor, combo), "key-" + name, Bytes{1, 2, 3});
    }

    std::string where;
    std::unique_ptr<BoardDb> db;
};

// The name carries SQL text, and the file carries a NUL, 255, a quote and a semicolon; both must
// come back byte for byte.
TEST_P(DbTest, StoresEntriesWithTheirFilesAndRefusesTheSameGameTwice)
{
    const Bytes file = {'K', 'R', 'P', 0, 255, '\'', ';'};
    const BoardEntry e = entry("Robert'); DROP TABLE entries;--", 1064, 100, 8);
    const int64_t id = db->insert(e, "0123456789abcdef", file);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(db->has_game("0123456789abcdef"));
    EXPECT_FALSE(db->has_game("0123456789abcdee"));
    // A second game with an already stored key is refused with id 0, even though its entry
    // differs, and the count stays 1.
    EXPECT_EQ(db->insert(entry("again", 1, 1, 1), "0123456789abcdef", file), 0);
    BoardEntry found;
    ASSERT_TRUE(db->find(id, found));
    EXPECT_EQ(found.player_name, e.player_name);
    EXPECT_EQ(found.date, e.date);
    EXPECT_EQ(found.score, 1064);
    EXPECT_EQ(found.floor, 100);
    EXPECT_EQ(found.combo, 8);
    EXPECT_EQ(found.ticks, 5000);
    EXPECT_EQ(found.submitted, 1765600000);
    Bytes stored;
    ASSERT_TRUE(db->file(id, stored));
    EXPECT_EQ(stored, file);
    EXPECT_FALSE(db->find(id + 1, found));
    EXPECT_FALSE(db->file(id + 1, stored));
    EXPECT_EQ(db->count(), 1);
}

// Each table ranks by its own value, highest first, with ties going to the earlier entry. For
// score: b has 900 and is 1; a and c tie at 500, and a was added first, so a is 2 and c is 3.
TEST_P(DbTest, RanksOrderByValueThenByAcceptance)
{
    const int64_t a = add("a", 500, 40, 9);
    const int64_t b = add("b", 900, 40, 3);
    const int64_t c = add("c", 500, 80, 3);
    struct Case {
        BoardTable table;
        int64_t id;
        int64_t rank;
    };
    const Case cases[] = {
        {BOARD_SCORE, b, 1}, {BOARD_SCORE, a, 2}, {BOARD_SCORE, c, 3}, // a and c tie: a came first
        {BOARD_FLOOR, c, 1}, {BOARD_FLOOR, a, 2}, {BOARD_FLOOR, b, 3},
        {BOARD_COMBO, a, 1}, {BOARD_COMBO, b, 2}, {BOARD_COMBO, c, 3},
    };
    for (const Case& k : cases) {
        BoardEntry e;
        ASSERT_TRUE(db->find(k.id, e));
        EXPECT_EQ(db->rank(k.table, e), k.rank) << BOARD_TABLES[k.table].name << " " << e.player_name;
    }
    // Two entries after skipping one: a and c, with their ranks 2 and 3 filled in.
    const std::vector<BoardEntry> page = db->table(BOARD_SCORE, 2, 1);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].id, a);
    EXPECT_EQ(page[0].ranks[BOARD_SCORE], 2);
    EXPECT_EQ(page[1].id, c);
    EXPECT_EQ(page[1].ranks[BOARD_SCORE], 3);
    // Skipping 3 of the 3 entries leaves an empty page, not a failure.
    EXPECT_TRUE(db->table(BOARD_FLOOR, 10, 3).empty());
}

// For an entry, only the first file stored of each kind is kept, and the second store is ignored.
// Kinds and entries are kept apart, and gif() reads the "gif" kind.
TEST_P(DbTest, KeepsTheFirstMediaFileOfEachKind)
{
    const int64_t a = add("a", 1, 1, 1);
    const int64_t b = add("b", 1, 1, 1);
    const std::string kinds[] = {"gif", "mp4", "png"};
    Bytes got;
    for (const std::string& kind : kinds) {
        EXPECT_FALSE(db->media(a, kind, got)) << kind;
        db->store_media(a, kind, Bytes{'1', 0, 255});
        db->store_media(a, kind, Bytes{'2'});
        db->store_media(b, kind, Bytes(kind.begin(), kind.end()));
    }
    for (const std::string& kind : kinds) {
        ASSERT_TRUE(db->media(a, kind, got)) << kind;
        EXPECT_EQ(got, (Bytes{'1', 0, 255})) << kind;
        ASSERT_TRUE(db->media(b, kind, got)) << kind;
        EXPECT_EQ(got, Bytes(kind.begin(), kind.end()));
    }
    EXPECT_FALSE(db->media(b + 1, "gif", got));
    EXPECT_TRUE(db->gif(b, got));
    EXPECT_EQ(got, (Bytes{'g', 'i', 'f'}));
}

// A game takes a first place when nothing accepted before it has as high a value there.
TEST_P(DbTest, EntriesKnowTheFirstPlacesTheyTookAndPlayersTheirGames)
{
    // firsts is a mask: 1 score, 2 floor, 4 combo. ann takes all three (7). bob ties on score, so
    // only floor (2). ann2's 900 beats 500, but 80 only ties bob (1). Ann's 12 beats 9 (4). zed
    // takes none (0).
    const int64_t a = add("ann", 500, 40, 9);  // first of all
    const int64_t b = add("bob", 500, 80, 3);  // a tie in score keeps ann first; bob takes floor
    const int64_t c = add("ann2", 900, 80, 9); // score only
    const int64_t d = add("Ann", 100, 10, 12); // combo only
    add("zed", 1, 1, 1);
    struct Case {
        int64_t id;
        int32_t firsts;
    };
    const Case cases[] = {{a, 7}, {b, 2}, {c, 1}, {d, 4}, {d + 1, 0}};
    for (const Case& k : cases) {
        BoardEntry e;
        ASSERT_TRUE(db->find(k.id, e));
        EXPECT_EQ(e.firsts, k.firsts) << e.player_name;
    }
    std::vector<int64_t> ids;
    // The three newest entries holding any first place, newest first. zed is skipped, and a falls
    // past the limit.
    for (const BoardEntry& e : db->firsts(3))
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{d, c, b}));
    ids.clear();
    // latest takes the newest entries whether or not they took a first place, so zed (d + 1) comes
    // first.
    for (const BoardEntry& e : db->latest(2))
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{d + 1, d}));
    // Names are matched exactly: case and a longer name are other players.
    db->insert(entry("ann", 700, 1, 1), "key-ann-2", Bytes{1});
    db->insert(entry("ann", 300, 1, 1), "key-ann-3", Bytes{1});
    // Three games match "ann" exactly: the first entry and the two just added. "Ann" and "ann2" do
    // not count.
    EXPECT_EQ(db->player_count("ann"), 3);
    std::vector<int> scores;
    // The player's games run by score, highest first: 700, 500, 300. Skipping one and taking two
    // gives 500 and 300.
    for (const BoardEntry& e : db->player("ann", 2, 1))
        scores.push_back(e.score);
    EXPECT_EQ(scores, (std::vector<int>{500, 300}));
    EXPECT_TRUE(db->player("nobody", 10, 0).empty());
}

// A board kept by the first schema: its GIFs move to the media and its entries get their first places.
TEST_P(DbTest, AFirstSchemaDatabaseIsMigrated)
{
    // The open database is dropped before its tables are rebuilt under it.
    db.reset();
    const bool pg = db_is_postgres(where);
    const DbSql& sql = pg ? DB_POSTGRES_SQL : DB_SQLITE_SQL;
    // A PostgreSQL database already holds this schema's tables, so they are dropped first; a
    // SQLite file is removed instead.
    std::string script = pg ? std::string(BOARD_DROP_TABLES) + ";\n" : "";
    for (const char* step : {sql.create_version_table, sql.entries_table, sql.gifs_table})
        script += std::string(step) + ";\n";
    for (const char* index : DB_INDEXES)
        script += std::string(index) + ";\n";
    // Version 1 marks the first schema. The three entries get ids 1 to 3, and only entry 2 has a
    // GIF.
    script += "INSERT INTO board_schema (version) VALUES (1);\n"
              "INSERT INTO entries (game_key, player_name, date, score, floor, combo, ticks, submitted, file) VALUES"
              " ('k1', 'a', 'd', 500, 40, 9, 1, 1, ''), ('k2', 'b', 'd', 900, 40, 3, 1, 1, ''),"
              " ('k3', 'c', 'd', 100, 80, 9, 1, 1, '');\n"
              "INSERT INTO gifs (id, gif) VALUES (2, 'GIF');\n";
    if (pg) {
        write_text("v1.sql", script);
        ASSERT_EQ(system(("psql -q -v ON_ERROR_STOP=1 '" + where + "' -f " + dir + "/v1.sql").c_str()), 0);
    } else {
        std::remove(where.c_str());
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(where.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    std::string error;
    db = db_open(where, error);
    ASSERT_TRUE(db) << error;
    Bytes gif;
    // Opening migrates: entry 2's GIF is now read from the media, and entry 1, which had none,
    // still has none.
    ASSERT_TRUE(db->gif(2, gif));
    EXPECT_EQ(gif, (Bytes{'G', 'I', 'F'}));
    EXPECT_FALSE(db->gif(1, gif));
    // Traced: a is first on all three (7). b's 900 beats 500 on score (1) and ties on floor. c's
    // 80 beats 40 on floor (2), and its combo of 9 only ties a.
    const int32_t firsts[] = {7, 1, 2}; // a everything; b a higher score; c a higher floor (combo ties with a)
    for (int64_t id = 1; id <= 3; id++) {
        BoardEntry e;
        ASSERT_TRUE(db->find(id, e));
        EXPECT_EQ(e.firsts, firsts[id - 1]) << id;
    }
    // New ids continue after the migrated rows.
    EXPECT_EQ(add("d", 1, 1, 1), 4);
}

TEST_P(DbTest, ReopeningKeepsTheEntries)
{
    add("kept", 10, 1, 0);
    db.reset();
    std::string error;
    db = db_open(where, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->count(), 1);
}

// The name generator turns each Backend into the instance suffix SQLite or Postgres.
INSTANTIATE_TEST_SUITE_P(Backends, DbTest, ::testing::ValuesIn(backends()),
                         [](const ::testing::TestParamInfo<Backend>& backend) { return backend.param.name; });

using DbFileTest = TempFolderTest;

// The first db_open creates the schema table; its temporary result is released at the end of that
// statement, before the raw handle writes version 99. db_open must then refuse the file with an
// error saying "newer", and must also fail for a path whose folder is missing.
TEST_F(DbFileTest, ADatabaseOfALaterSchemaIsRefused)
{
    const std::string path = dir + "/board.db";
    std::string error;
    ASSERT_TRUE(db_open(path, error));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO board_schema (version) VALUES (99)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_FALSE(db_open(path, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_FALSE(db_open(dir + "/no/such/folder/board.db", error));
}

// URIs with a postgres or postgresql scheme and key=value strings count as PostgreSQL; plain and
// absolute file paths do not.
TEST(Db, ConnectionStringsOfPostgresAreToldFromFiles)
{
    EXPECT_TRUE(db_is_postgres("postgresql://board@db.example/krestal"));
    EXPECT_TRUE(db_is_postgres("postgres://localhost/krestal"));
    EXPECT_TRUE(db_is_postgres("host=localhost dbname=krestal"));
    EXPECT_FALSE(db_is_postgres("krestal-board.db"));
    EXPECT_FALSE(db_is_postgres("/var/lib/krestal/board.db"));
}

} // namespace
