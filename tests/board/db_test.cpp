// The database, on SQLite and, when KRESTAL_TEST_POSTGRES names one, on PostgreSQL: entries and their
// files, duplicates, ranks with ties, pages of the tables, the GIF cache, reopening and schema versions.
#include "board/db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "support/temp_folder.h"

namespace {

struct Backend {
    const char* name;
    std::string where;
};

std::vector<Backend> backends()
{
    std::vector<Backend> b = {{"SQLite", ""}};
    if (const char* pg = std::getenv("KRESTAL_TEST_POSTGRES"))
        b.push_back({"Postgres", pg});
    return b;
}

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

class DbTest : public TempFolderTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        where = GetParam().where.empty() ? dir + "/board.db" : GetParam().where;
        std::string error;
        db = db_open(where, error);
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
        const std::string sql = "psql -q '" + where + "' -c 'TRUNCATE gifs, entries RESTART IDENTITY'";
        ASSERT_EQ(system(sql.c_str()), 0);
    }
    int64_t add(const std::string& name, int score, int floor, int combo)
    {
        return db->insert(entry(name, score, floor, combo), "key-" + name, Bytes{1, 2, 3});
    }

    std::string where;
    std::unique_ptr<BoardDb> db;
};

TEST_P(DbTest, StoresEntriesWithTheirFilesAndRefusesTheSameGameTwice)
{
    const Bytes file = {'K', 'R', 'P', 0, 255, '\'', ';'};
    const BoardEntry e = entry("Robert'); DROP TABLE entries;--", 1064, 100, 8);
    const int64_t id = db->insert(e, "0123456789abcdef", file);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(db->has_game("0123456789abcdef"));
    EXPECT_FALSE(db->has_game("0123456789abcdee"));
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
    const std::vector<BoardEntry> page = db->table(BOARD_SCORE, 2, 1);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].id, a);
    EXPECT_EQ(page[0].ranks[BOARD_SCORE], 2);
    EXPECT_EQ(page[1].id, c);
    EXPECT_EQ(page[1].ranks[BOARD_SCORE], 3);
    EXPECT_TRUE(db->table(BOARD_FLOOR, 10, 3).empty());
}

TEST_P(DbTest, KeepsTheFirstGifOfAnEntry)
{
    const int64_t id = add("a", 1, 1, 1);
    Bytes gif;
    EXPECT_FALSE(db->gif(id, gif));
    db->store_gif(id, Bytes{'G', 'I', 'F', 0});
    db->store_gif(id, Bytes{'o', 't', 'h', 'e', 'r'});
    ASSERT_TRUE(db->gif(id, gif));
    EXPECT_EQ(gif, (Bytes{'G', 'I', 'F', 0}));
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

INSTANTIATE_TEST_SUITE_P(Backends, DbTest, ::testing::ValuesIn(backends()),
                         [](const ::testing::TestParamInfo<Backend>& backend) { return backend.param.name; });

using DbFileTest = TempFolderTest;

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

TEST(Db, ConnectionStringsOfPostgresAreToldFromFiles)
{
    EXPECT_TRUE(db_is_postgres("postgresql://board@db.example/krestal"));
    EXPECT_TRUE(db_is_postgres("postgres://localhost/krestal"));
    EXPECT_TRUE(db_is_postgres("host=localhost dbname=krestal"));
    EXPECT_FALSE(db_is_postgres("krestal-board.db"));
    EXPECT_FALSE(db_is_postgres("/var/lib/krestal/board.db"));
}

} // namespace
