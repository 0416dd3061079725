#pragma once
// The board's database: entries with their replay files and their media (GIF, video, poster) drawn
// once, in an SQLite file or a
// PostgreSQL database shared by several servers. The schema is created or migrated on opening.
// Every value reaches the database as a query parameter. Safe to use from several threads.
// Failures of the database itself are thrown as std::exception.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/entry.h"

using Bytes = std::vector<unsigned char>;

class BoardDb {
public:
    virtual ~BoardDb() = default;
    // Stores a new entry with its replay file; its id, or 0 when the game key is stored already. Its
    // firsts are worked out from the entries stored before it (on PostgreSQL two servers storing games
    // at the same moment do not see each other's, and both games may be marked).
    virtual int64_t insert(const BoardEntry& e, const std::string& game_key, const Bytes& file) = 0;
    // True when a game with this key is stored.
    virtual bool has_game(const std::string& game_key) = 0;
    // The entry with `id`, without ranks; false when there is none.
    virtual bool find(int64_t id, BoardEntry& out) = 0;
    // The stored replay file of entry `id`; false when there is none.
    virtual bool file(int64_t id, Bytes& out) = 0;
    // The kept media file of `kind` ("gif", "mp4", "png") of entry `id`; false when none was drawn yet.
    virtual bool media(int64_t id, const std::string& kind, Bytes& out) = 0;
    // Keeps a media file of entry `id` (a second store of the same kind keeps the first).
    virtual void store_media(int64_t id, const std::string& kind, const Bytes& bytes) = 0;
    bool gif(int64_t id, Bytes& out) { return media(id, "gif", out); }
    void store_gif(int64_t id, const Bytes& gif) { store_media(id, "gif", gif); }
    // `limit` entries of `table` from place `offset` + 1 on, best first, each with its rank there.
    virtual std::vector<BoardEntry> table(BoardTable table, int64_t limit, int64_t offset) = 0;
    // The entry's 1-based place in `table`: higher values first, ties in order of acceptance.
    virtual int64_t rank(BoardTable table, const BoardEntry& e) = 0;
    // Number of entries.
    virtual int64_t count() = 0;
    // The `limit` entries accepted last, newest first, without ranks.
    virtual std::vector<BoardEntry> latest(int64_t limit) = 0;
    // The `limit` entries accepted last among those that took a first place (firsts != 0), newest first.
    virtual std::vector<BoardEntry> firsts(int64_t limit) = 0;
    // `limit` of the entries whose player name is exactly `name`, best score first, from `offset` on.
    virtual std::vector<BoardEntry> player(const std::string& name, int64_t limit, int64_t offset) = 0;
    // Number of entries whose player name is exactly `name`.
    virtual int64_t player_count(const std::string& name) = 0;
};

// The schema version this build writes; opening refuses a database of a later version.
// Version 2 keeps every kind of media in one table and marks the entries that took a first place.
constexpr int DB_SCHEMA_VERSION = 2;

// True when `where` names a PostgreSQL database ("postgresql://...", "postgres://..." or a
// connection string of host=, dbname=, service= or user=) rather than an SQLite file.
bool db_is_postgres(const std::string& where);
// Opens (creating or migrating) the database; null with the reason in `error` on failure.
std::unique_ptr<BoardDb> db_open(const std::string& where, std::string& error);
// Same, for each kind on its own.
std::unique_ptr<BoardDb> db_open_sqlite(const std::string& path, std::string& error);
std::unique_ptr<BoardDb> db_open_postgres(const std::string& url, std::string& error);

// The SQL both databases share ($1, $2, ... parameters), and the schema steps that differ.
struct DbSql {
    const char* create_version_table;
    const char* entries_table; // migration to version 1: the entries
    const char* gifs_table;    // migration to version 1: the GIF cache
    const char* media_table;   // migration to version 2: GIFs, videos and posters
};
extern const DbSql DB_SQLITE_SQL;
extern const DbSql DB_POSTGRES_SQL;
extern const char* const DB_INDEXES[BOARD_TABLE_COUNT]; // one index per table, in BoardTable order
constexpr char DB_ENTRY_COLUMNS[] = "id, player_name, date, score, floor, combo, ticks, submitted, firsts";
// The statements that bring a database of schema `version` to DB_SCHEMA_VERSION, its version row included.
std::vector<std::string> db_migration(const DbSql& sql, int64_t version);
// "INSERT INTO entries ... VALUES ($1 key, $2 name, $3 date, $4 score, $5 floor, $6 combo, $7 ticks,
// $8 submitted, $9 file, firsts worked out from the entries there) ON CONFLICT (game_key) DO NOTHING"
std::string db_insert_query();
// Queries of entries ($1 limit, or $1 name, $2 limit, $3 offset), newest or best first.
extern const std::string DB_LATEST_QUERY;
extern const std::string DB_FIRSTS_QUERY;
extern const std::string DB_PLAYER_QUERY;
constexpr char DB_PLAYER_COUNT_QUERY[] = "SELECT COUNT(*) FROM entries WHERE player_name = $1";
// "SELECT <columns> FROM entries ORDER BY <table> DESC, id LIMIT $1 OFFSET $2"
std::string db_table_query(BoardTable table);
// 1 + the entries with a higher value in <table> ($1) + those with the same value and a lower id ($2)
std::string db_rank_query(BoardTable table);
