// The board in an SQLite file: one connection, taken in turns, in WAL mode.
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "board/db.h"

namespace {

// One prepared statement, finalized on scope exit; parameters are bound by their names "$1", "$2"...
class Statement {
public:
    // A failed prepare throws with SQLite's message, so a statement never holds a null handle past
    // construction.
    Statement(sqlite3* db, const std::string& sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int n, int64_t v) { return check(sqlite3_bind_int64(stmt_, index(n), v)); }
    Statement& bind(int n, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string or vector may go
        // away before step.
        return check(sqlite3_bind_text(stmt_, index(n), v.data(), int(v.size()), SQLITE_TRANSIENT));
    }
    Statement& bind(int n, const Bytes& v)
    {
        return check(sqlite3_bind_blob(stmt_, index(n), v.data(), int(v.size()), SQLITE_TRANSIENT));
    }
    // True while a row is there to read.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        // Any other code, such as a constraint failure or SQLITE_BUSY after the timeout, is
        // thrown; SQLITE_DONE gives false.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return rc == SQLITE_ROW;
    }
    int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col)
    {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        // A NULL column gives an empty string; the length comes from sqlite3_column_bytes because
        // the text may hold null bytes.
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, col)) : "";
    }
    Bytes blob(int col)
    {
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
        return b ? Bytes(b, b + sqlite3_column_bytes(stmt_, col)) : Bytes();
    }
    // Reads columns in the order of DB_ENTRY_COLUMNS; ranks are left unset.
    BoardEntry entry()
    {
        BoardEntry e;
        e.id = integer(0);
        e.player_name = text(1);
        e.date = text(2);
        e.score = int32_t(integer(3));
        e.floor = int32_t(integer(4));
        e.combo = int32_t(integer(5));
        e.ticks = integer(6);
        e.submitted = integer(7);
        e.firsts = int32_t(integer(8));
        return e;
    }

private:
    int index(int n)
    {
        // Binding by name binds every place the same "$n" appears: db_rank_query uses $1 twice and
        // db_insert_query uses $4 to $6 again in its firsts expression, each bound once here.
        const int i = sqlite3_bind_parameter_index(stmt_, ("$" + std::to_string(n)).c_str());
        // Index 0 means the statement has no such parameter, so a bind that does not match its
        // query throws instead of being ignored.
        if (i == 0)
            throw std::runtime_error("sqlite: no parameter $" + std::to_string(n));
        return i;
    }
    Statement& check(int rc)
    {
        if (rc != SQLITE_OK)
            fail();
        return *this;
    }
    [[noreturn]] void fail() { throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb : public BoardDb {
public:
    // Takes ownership of the handle, which the destructor closes; this also closes it when migrate
    // throws in db_open_sqlite.
    explicit SqliteDb(sqlite3* db) : db_(db) {}
    ~SqliteDb() override { sqlite3_close(db_); }

    // Runs before the object is shared, so it takes no mutex_.
    void migrate()
    {
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode this keeps the file consistent through a crash; only the last moments' entries
        // may be lost on a power cut, and the players still hold their replays.
        exec("PRAGMA synchronous=NORMAL");
        // SQLite turns foreign keys on per connection, so this must run on every opening; it makes
        // media rows refer to entries that exist.
        exec("PRAGMA foreign_keys=ON");
        // IMMEDIATE takes the write lock at once, so two processes opening one file migrate in
        // turns; the second waits up to the busy timeout and then reads the version the first
        // wrote.
        exec("BEGIN IMMEDIATE");
        try {
            exec(DB_SQLITE_SQL.create_version_table);
            const int64_t version = schema_version();
            if (version > DB_SCHEMA_VERSION)
                throw std::runtime_error("the database was written by a newer krestal-board (schema " +
                                         std::to_string(version) + ")");
            // Every step runs inside that one transaction; the catch below rolls all of them back,
            // leaving the file at its old version.
            for (const std::string& step : db_migration(DB_SQLITE_SQL, version))
                exec(step.c_str());
            exec("COMMIT");
        } catch (...) {
            exec("ROLLBACK");
            throw;
        }
    }

    int64_t insert(const BoardEntry& e, const std::string& key, const Bytes& file) override
    {
        // Besides taking the connection in turns, the lock keeps another thread's write from
        // changing sqlite3_changes and the last rowid between step and reading them.
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, db_insert_query());
        s.bind(1, key).bind(2, e.player_name).bind(3, e.date).bind(4, e.score).bind(5, e.floor);
        s.bind(6, e.combo).bind(7, e.ticks).bind(8, e.submitted).bind(9, file);
        s.step();
        // ON CONFLICT DO NOTHING on a stored game key changes no row, so 0 is returned; otherwise
        // the new rowid is the AUTOINCREMENT id.
        return sqlite3_changes(db_) == 1 ? sqlite3_last_insert_rowid(db_) : 0;
    }

    bool has_game(const std::string& key) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, "SELECT 1 FROM entries WHERE game_key = $1");
        s.bind(1, key);
        return s.step();
    }

    bool find(int64_t id, BoardEntry& out) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, std::string("SELECT ") + DB_ENTRY_COLUMNS + " FROM entries WHERE id = $1");
        s.bind(1, id);
        if (!s.step())
            return false;
        out = s.entry();
        return true;
    }

    bool file(int64_t id, Bytes& out) override { return blob("SELECT file FROM entries WHERE id = $1", id, out); }

    bool media(int64_t id, const std::string& kind, Bytes& out) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, "SELECT bytes FROM media WHERE id = $1 AND kind = $2");
        s.bind(1, id).bind(2, kind);
        if (!s.step())
            return false;
        out = s.blob(0);
        return true;
    }

    void store_media(int64_t id, const std::string& kind, const Bytes& bytes) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, "INSERT INTO media (id, kind, bytes) VALUES ($1, $2, $3) ON CONFLICT (id, kind) DO NOTHING");
        s.bind(1, id).bind(2, kind).bind(3, bytes);
        s.step();
    }

    std::vector<BoardEntry> table(BoardTable table, int64_t limit, int64_t offset) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, db_table_query(table));
        s.bind(1, limit).bind(2, offset);
        std::vector<BoardEntry> rows = entries(s);
        for (std::size_t i = 0; i < rows.size(); i++)
            rows[i].ranks[table] = offset + int64_t(i) + 1;
        return rows;
    }

    std::vector<BoardEntry> latest(int64_t limit) override { return newest(DB_LATEST_QUERY, limit); }
    std::vector<BoardEntry> firsts(int64_t limit) override { return newest(DB_FIRSTS_QUERY, limit); }

    std::vector<BoardEntry> player(const std::string& name, int64_t limit, int64_t offset) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, DB_PLAYER_QUERY);
        s.bind(1, name).bind(2, limit).bind(3, offset);
        return entries(s);
    }

    int64_t player_count(const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, DB_PLAYER_COUNT_QUERY);
        s.bind(1, name);
        // COUNT always yields one row, so step's result need not be checked; the same holds for
        // rank() and count().
        s.step();
        return s.integer(0);
    }

    int64_t rank(BoardTable table, const BoardEntry& e) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, db_rank_query(table));
        // The entry's value in that table fills $1, and its id fills $2 so that equal values
        // accepted earlier count ahead of it.
        s.bind(1, entry_value(e, table)).bind(2, e.id);
        s.step();
        return s.integer(0);
    }

    int64_t count() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, "SELECT COUNT(*) FROM entries");
        s.step();
        return s.integer(0);
    }

private:
    void exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "error";
            sqlite3_free(message);
            throw std::runtime_error("sqlite: " + text);
        }
    }

    // Its statement is finished on return: a table it read could not be dropped while it was open.
    int64_t schema_version()
    {
        Statement s(db_, "SELECT COALESCE(MAX(version), 0) FROM board_schema");
        s.step();
        return s.integer(0);
    }

    static std::vector<BoardEntry> entries(Statement& s)
    {
        // step throws on an error, so a failure partway never returns a short list.
        std::vector<BoardEntry> rows;
        while (s.step())
            rows.push_back(s.entry());
        return rows;
    }

    std::vector<BoardEntry> newest(const std::string& query, int64_t limit)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, query);
        s.bind(1, limit);
        return entries(s);
    }

    bool blob(const char* sql, int64_t id, Bytes& out)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement s(db_, sql);
        s.bind(1, id);
        if (!s.step())
            return false;
        out = s.blob(0);
        return true;
    }

    sqlite3* db_;
    std::mutex mutex_;
};

} // namespace

std::unique_ptr<BoardDb> db_open_sqlite(const std::string& path, std::string& error)
{
    sqlite3* handle = nullptr;
    // FULLMUTEX lets SQLite itself serialize use of the handle, on top of mutex_.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        // The handle can be null only when SQLite had no memory; closing a null handle does
        // nothing.
        error = std::string("cannot open ") + path + ": " + (handle ? sqlite3_errmsg(handle) : "no memory");
        sqlite3_close(handle);
        return nullptr;
    }
    // Another process holding the file's lock is waited on for up to 5000 ms instead of failing at
    // once with SQLITE_BUSY.
    sqlite3_busy_timeout(handle, 5000);
    auto db = std::make_unique<SqliteDb>(handle);
    try {
        db->migrate();
    } catch (const std::exception& e) {
        // Returning null destroys db, whose destructor closes the handle.
        error = path + ": " + e.what();
        return nullptr;
    }
    return db;
}
