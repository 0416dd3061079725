// The board in a PostgreSQL database: a few connections lent to one request at a time. Several
// servers may share the database; the schema migration takes an advisory lock so they start in turns.
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>

#include "board/db.h"

namespace {

constexpr int POOL_SIZE = 8;
constexpr long MIGRATION_LOCK = 0x4b72657374616cL; // any number the servers of one database agree on

BoardEntry entry_of(const pqxx::row& r)
{
    BoardEntry e;
    e.id = r[0].as<int64_t>();
    e.player_name = r[1].as<std::string>();
    e.date = r[2].as<std::string>();
    e.score = r[3].as<int32_t>();
    e.floor = r[4].as<int32_t>();
    e.combo = r[5].as<int32_t>();
    e.ticks = r[6].as<int64_t>();
    e.submitted = r[7].as<int64_t>();
    return e;
}

pqxx::binarystring binary(const Bytes& b) { return pqxx::binarystring(b.data(), b.size()); }

class PostgresDb : public BoardDb {
public:
    explicit PostgresDb(const std::string& url)
    {
        for (int i = 0; i < POOL_SIZE; i++)
            idle_.push_back(std::make_unique<pqxx::connection>(url));
    }

    void migrate()
    {
        Lease c(*this);
        pqxx::work w(*c);
        w.exec_params("SELECT pg_advisory_xact_lock($1)", MIGRATION_LOCK);
        w.exec(DB_POSTGRES_SQL.create_version_table);
        const int64_t version = w.exec1("SELECT COALESCE(MAX(version), 0) FROM board_schema")[0].as<int64_t>();
        if (version > DB_SCHEMA_VERSION)
            throw std::runtime_error("the database was written by a newer krestal-board (schema " +
                                     std::to_string(version) + ")");
        if (version < 1) {
            w.exec(DB_POSTGRES_SQL.entries_table);
            w.exec(DB_POSTGRES_SQL.gifs_table);
            for (int t = 0; t < BOARD_TABLE_COUNT; t++)
                w.exec(DB_INDEXES[t]);
            w.exec("INSERT INTO board_schema (version) VALUES (1)");
        }
        w.commit();
    }

    int64_t insert(const BoardEntry& e, const std::string& key, const Bytes& file) override
    {
        Lease c(*this);
        pqxx::work w(*c);
        const pqxx::result r = w.exec_params(
            "INSERT INTO entries (game_key, player_name, date, score, floor, combo, ticks, submitted, file)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (game_key) DO NOTHING RETURNING id",
            key, e.player_name, e.date, e.score, e.floor, e.combo, e.ticks, e.submitted, binary(file));
        w.commit();
        return r.empty() ? 0 : r[0][0].as<int64_t>();
    }

    bool has_game(const std::string& key) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return !w.exec_params("SELECT 1 FROM entries WHERE game_key = $1", key).empty();
    }

    bool find(int64_t id, BoardEntry& out) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        const pqxx::result r =
            w.exec_params(std::string("SELECT ") + DB_ENTRY_COLUMNS + " FROM entries WHERE id = $1", id);
        if (r.empty())
            return false;
        out = entry_of(r[0]);
        return true;
    }

    bool file(int64_t id, Bytes& out) override { return blob("SELECT file FROM entries WHERE id = $1", id, out); }
    bool gif(int64_t id, Bytes& out) override { return blob("SELECT gif FROM gifs WHERE id = $1", id, out); }

    void store_gif(int64_t id, const Bytes& gif) override
    {
        Lease c(*this);
        pqxx::work w(*c);
        w.exec_params("INSERT INTO gifs (id, gif) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING", id, binary(gif));
        w.commit();
    }

    std::vector<BoardEntry> table(BoardTable table, int64_t limit, int64_t offset) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        std::vector<BoardEntry> rows;
        for (const pqxx::row& r : w.exec_params(db_table_query(table), limit, offset)) {
            rows.push_back(entry_of(r));
            rows.back().ranks[table] = offset + int64_t(rows.size());
        }
        return rows;
    }

    int64_t rank(BoardTable table, const BoardEntry& e) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return w.exec_params1(db_rank_query(table), entry_value(e, table), e.id)[0].as<int64_t>();
    }

    int64_t count() override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return w.exec1("SELECT COUNT(*) FROM entries")[0].as<int64_t>();
    }

private:
    // A connection taken from the pool for one call; libpqxx reopens a broken one when it is used next.
    class Lease {
    public:
        explicit Lease(PostgresDb& db) : db_(db)
        {
            std::unique_lock<std::mutex> lock(db.mutex_);
            db.available_.wait(lock, [&] { return !db.idle_.empty(); });
            conn_ = std::move(db.idle_.back());
            db.idle_.pop_back();
        }
        ~Lease()
        {
            std::lock_guard<std::mutex> lock(db_.mutex_);
            db_.idle_.push_back(std::move(conn_));
            db_.available_.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        pqxx::connection& operator*() { return *conn_; }

    private:
        PostgresDb& db_;
        std::unique_ptr<pqxx::connection> conn_;
    };

    bool blob(const char* sql, int64_t id, Bytes& out)
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        const pqxx::result r = w.exec_params(sql, id);
        if (r.empty())
            return false;
        const pqxx::binarystring b(r[0][0]);
        out.assign(b.data(), b.data() + b.size());
        return true;
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

} // namespace

std::unique_ptr<BoardDb> db_open_postgres(const std::string& url, std::string& error)
{
    try {
        auto db = std::make_unique<PostgresDb>(url);
        db->migrate();
        return db;
    } catch (const std::exception& e) {
        error = std::string("PostgreSQL: ") + e.what();
        return nullptr;
    }
}
