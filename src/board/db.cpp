// The database's shared parts: which kind a name means, the schema and the queries both kinds run.
#include "board/db.h"

const DbSql DB_SQLITE_SQL = {
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)",
    "CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, game_key TEXT NOT NULL UNIQUE,"
    " player_name TEXT NOT NULL, date TEXT NOT NULL, score INTEGER NOT NULL, floor INTEGER NOT NULL,"
    " combo INTEGER NOT NULL, ticks BIGINT NOT NULL, submitted BIGINT NOT NULL, file BLOB NOT NULL)",
    "CREATE TABLE gifs (id INTEGER PRIMARY KEY REFERENCES entries (id), gif BLOB NOT NULL)",
    "CREATE TABLE media (id INTEGER NOT NULL REFERENCES entries (id), kind TEXT NOT NULL, bytes BLOB NOT NULL,"
    " PRIMARY KEY (id, kind))",
};

const DbSql DB_POSTGRES_SQL = {
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)",
    "CREATE TABLE entries (id BIGSERIAL PRIMARY KEY, game_key TEXT NOT NULL UNIQUE,"
    " player_name TEXT NOT NULL, date TEXT NOT NULL, score INTEGER NOT NULL, floor INTEGER NOT NULL,"
    " combo INTEGER NOT NULL, ticks BIGINT NOT NULL, submitted BIGINT NOT NULL, file BYTEA NOT NULL)",
    "CREATE TABLE gifs (id BIGINT PRIMARY KEY REFERENCES entries (id), gif BYTEA NOT NULL)",
    "CREATE TABLE media (id BIGINT NOT NULL REFERENCES entries (id), kind TEXT NOT NULL, bytes BYTEA NOT NULL,"
    " PRIMARY KEY (id, kind))",
};

const char* const DB_INDEXES[BOARD_TABLE_COUNT] = {
    "CREATE INDEX entries_by_score ON entries (score DESC, id)",
    "CREATE INDEX entries_by_floor ON entries (floor DESC, id)",
    "CREATE INDEX entries_by_combo ON entries (combo DESC, id)",
};

namespace {

// The sum of 1 << t over the tables t where no entry matching `earlier` has a value as high as `value`:
// ties rank in order of acceptance, so an equal value accepted before keeps the first place.
// `values[t]` is the SQL of the value in table t.
std::string firsts_expression(const std::string& earlier, const std::string (&values)[BOARD_TABLE_COUNT])
{
    std::string sum;
    for (const BoardTableInfo& t : BOARD_TABLES)
        sum += std::string(sum.empty() ? "" : " + ") + "(CASE WHEN EXISTS (SELECT 1 FROM entries o WHERE " + earlier +
               "o." + t.name + " >= " + values[t.table] + ") THEN 0 ELSE " + std::to_string(1 << t.table) + " END)";
    return sum;
}

std::string entries_query(const std::string& where_order_limit)
{
    return std::string("SELECT ") + DB_ENTRY_COLUMNS + " FROM entries " + where_order_limit;
}

} // namespace

const std::string DB_LATEST_QUERY = entries_query("ORDER BY id DESC LIMIT $1");
const std::string DB_FIRSTS_QUERY = entries_query("WHERE firsts <> 0 ORDER BY id DESC LIMIT $1");
const std::string DB_PLAYER_QUERY = entries_query("WHERE player_name = $1 ORDER BY score DESC, id LIMIT $2 OFFSET $3");

std::vector<std::string> db_migration(const DbSql& sql, int64_t version)
{
    std::vector<std::string> steps;
    if (version < 1) {
        steps = {sql.entries_table, sql.gifs_table};
        steps.insert(steps.end(), DB_INDEXES, DB_INDEXES + BOARD_TABLE_COUNT);
        steps.push_back("INSERT INTO board_schema (version) VALUES (1)");
    }
    if (version < 2) {
        // The entries of a board kept before firsts were marked get theirs from the entries accepted
        // before them, as each would have got it on arrival.
        const std::string values[BOARD_TABLE_COUNT] = {"entries.score", "entries.floor", "entries.combo"};
        const std::string firsts = firsts_expression("o.id < entries.id AND ", values);
        const std::vector<std::string> to_2 = {
            sql.media_table,
            "INSERT INTO media (id, kind, bytes) SELECT id, 'gif', gif FROM gifs",
            "DROP TABLE gifs",
            "ALTER TABLE entries ADD COLUMN firsts INTEGER NOT NULL DEFAULT 0",
            "UPDATE entries SET firsts = " + firsts,
            "CREATE INDEX entries_firsts ON entries (id) WHERE firsts <> 0",
            "CREATE INDEX entries_by_player ON entries (player_name, score DESC, id)",
            "INSERT INTO board_schema (version) VALUES (2)",
        };
        steps.insert(steps.end(), to_2.begin(), to_2.end());
    }
    return steps;
}

std::string db_insert_query()
{
    const std::string values[BOARD_TABLE_COUNT] = {"$4", "$5", "$6"};
    const std::string firsts = firsts_expression("", values);
    return "INSERT INTO entries (game_key, player_name, date, score, floor, combo, ticks, submitted, file, firsts)"
           " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, " +
           firsts + ") ON CONFLICT (game_key) DO NOTHING";
}

bool db_is_postgres(const std::string& where)
{
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return true;
    for (const char* key : {"host=", "dbname=", "service=", "user="})
        if (where.rfind(key, 0) == 0 || where.find(std::string(" ") + key) != std::string::npos)
            return true;
    return false;
}

std::unique_ptr<BoardDb> db_open(const std::string& where, std::string& error)
{
    return db_is_postgres(where) ? db_open_postgres(where, error) : db_open_sqlite(where, error);
}

// The column names come from BOARD_TABLES, never from a request.
std::string db_table_query(BoardTable table)
{
    const std::string column = BOARD_TABLES[table].name;
    return std::string("SELECT ") + DB_ENTRY_COLUMNS + " FROM entries ORDER BY " + column +
           " DESC, id LIMIT $1 OFFSET $2";
}

// Two counts rather than one with OR, so that each is a range of the table's index.
std::string db_rank_query(BoardTable table)
{
    const std::string column = BOARD_TABLES[table].name;
    return "SELECT 1 + (SELECT COUNT(*) FROM entries WHERE " + column +
           " > $1) + (SELECT COUNT(*) FROM entries WHERE " + column + " = $1 AND id < $2)";
}
