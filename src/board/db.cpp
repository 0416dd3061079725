// The database's shared parts: which kind a name means, the schema and the queries both kinds run.
#include "board/db.h"

const DbSql DB_SQLITE_SQL = {
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)",
    "CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, game_key TEXT NOT NULL UNIQUE,"
    " player_name TEXT NOT NULL, date TEXT NOT NULL, score INTEGER NOT NULL, floor INTEGER NOT NULL,"
    " combo INTEGER NOT NULL, ticks BIGINT NOT NULL, submitted BIGINT NOT NULL, file BLOB NOT NULL)",
    "CREATE TABLE gifs (id INTEGER PRIMARY KEY REFERENCES entries (id), gif BLOB NOT NULL)",
};

const DbSql DB_POSTGRES_SQL = {
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)",
    "CREATE TABLE entries (id BIGSERIAL PRIMARY KEY, game_key TEXT NOT NULL UNIQUE,"
    " player_name TEXT NOT NULL, date TEXT NOT NULL, score INTEGER NOT NULL, floor INTEGER NOT NULL,"
    " combo INTEGER NOT NULL, ticks BIGINT NOT NULL, submitted BIGINT NOT NULL, file BYTEA NOT NULL)",
    "CREATE TABLE gifs (id BIGINT PRIMARY KEY REFERENCES entries (id), gif BYTEA NOT NULL)",
};

const char* const DB_INDEXES[] = {
    "CREATE INDEX entries_by_score ON entries (score DESC, id)",
    "CREATE INDEX entries_by_floor ON entries (floor DESC, id)",
    "CREATE INDEX entries_by_combo ON entries (combo DESC, id)",
};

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
