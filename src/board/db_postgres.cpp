// The board in a PostgreSQL database: a few connections lent to one request at a time. Several
// servers may share the database; the schema migration takes an advisory lock so they start in turns.
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>

#include "board/db.h"

namespace {

// Calls beyond this many at once wait in Lease until a connection is handed back.
constexpr int POOL_SIZE = 8;
constexpr long MIGRATION_LOCK = 0x4b72657374616cL; // any number the servers of one database agree on

// Reads columns in the order of DB_ENTRY_COLUMNS; ranks are left unset.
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
    e.firsts = r[8].as<int32_t>();
    return e;
}

pqxx::binarystring binary(const Bytes& b) { return pqxx::binarystring(b.data(), b.size()); }

class PostgresDb : public BoardDb {
public:
    // Opens every connection at once, so a bad URL or unreachable server throws here, and
    // db_open_postgres turns that into its error.
    explicit PostgresDb(const std::string& url)
    {
        for (int i = 0; i < POOL_SIZE; i++)
            idle_.push_back(std::make_unique<pqxx::connection>(url));
    }

    void migrate()
    {
        Lease c(*this);
        pqxx::work w(*c);
        // The transaction-level advisory lock is held until commit or rollback, so a second server
        // starting at the same moment waits here and then reads the version the first one wrote,
        // repeating no step.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", MIGRATION_LOCK);
        w.exec(DB_POSTGRES_SQL.create_version_table);
        // MAX over the rows each migration adds; COALESCE gives 0 for an empty table, so a new
        // database gets every step.
        const int64_t version = w.exec1("SELECT COALESCE(MAX(version), 0) FROM board_schema")[0].as<int64_t>();
        if (version > DB_SCHEMA_VERSION)
            throw std::runtime_error("the database was written by a newer krestal-board (schema " +
                                     std::to_string(version) + ")");
        // All steps run in this one transaction; when one throws, w is destroyed uncommitted and
        // the database stays at its old version.
        for (const std::string& step : db_migration(DB_POSTGRES_SQL, version))
            w.exec(step);
        w.commit();
    }

    int64_t insert(const BoardEntry& e, const std::string& key, const Bytes& file) override
    {
        Lease c(*this);
        pqxx::work w(*c);
        // When ON CONFLICT skips a game key already stored, RETURNING yields no row, so the empty
        // result becomes the 0 the interface promises.
        const pqxx::result r = w.exec_params(db_insert_query() + " RETURNING id", key, e.player_name, e.date, e.score,
                                             e.floor, e.combo, e.ticks, e.submitted, binary(file));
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

    bool media(int64_t id, const std::string& kind, Bytes& out) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return blob_of(w.exec_params("SELECT bytes FROM media WHERE id = $1 AND kind = $2", id, kind), out);
    }

    void store_media(int64_t id, const std::string& kind, const Bytes& bytes) override
    {
        Lease c(*this);
        pqxx::work w(*c);
        // ON CONFLICT keeps the first bytes stored for an (id, kind), so two requests drawing the
        // same media at once both succeed.
        w.exec_params("INSERT INTO media (id, kind, bytes) VALUES ($1, $2, $3) ON CONFLICT (id, kind) DO NOTHING", id,
                      kind, binary(bytes));
        w.commit();
    }

    std::vector<BoardEntry> table(BoardTable table, int64_t limit, int64_t offset) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        std::vector<BoardEntry> rows = entries_of(w.exec_params(db_table_query(table), limit, offset));
        for (std::size_t i = 0; i < rows.size(); i++)
            rows[i].ranks[table] = offset + int64_t(i) + 1;
        return rows;
    }

    std::vector<BoardEntry> latest(int64_t limit) override { return newest(DB_LATEST_QUERY, limit); }
    std::vector<BoardEntry> firsts(int64_t limit) override { return newest(DB_FIRSTS_QUERY, limit); }

    std::vector<BoardEntry> player(const std::string& name, int64_t limit, int64_t offset) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return entries_of(w.exec_params(DB_PLAYER_QUERY, name, limit, offset));
    }

    int64_t player_count(const std::string& name) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return w.exec_params1(DB_PLAYER_COUNT_QUERY, name)[0].as<int64_t>();
    }

    int64_t rank(BoardTable table, const BoardEntry& e) override
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        // The entry's value in that table fills $1, and its id fills $2 so that equal values
        // accepted earlier count ahead of it.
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
            // The predicate guards against spurious wakeups; the wait gives up the mutex until a
            // lease is returned.
            db.available_.wait(lock, [&] { return !db.idle_.empty(); });
            conn_ = std::move(db.idle_.back());
            db.idle_.pop_back();
        }
        // Runs during unwinding too, so a query that throws still hands its connection back;
        // notify_one wakes a single waiting call, as one connection came free.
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

    std::vector<BoardEntry> newest(const std::string& query, int64_t limit)
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return entries_of(w.exec_params(query, limit));
    }

    static std::vector<BoardEntry> entries_of(const pqxx::result& r)
    {
        std::vector<BoardEntry> rows;
        for (const pqxx::row& row : r)
            rows.push_back(entry_of(row));
        return rows;
    }

    bool blob(const char* sql, int64_t id, Bytes& out)
    {
        Lease c(*this);
        pqxx::read_transaction w(*c);
        return blob_of(w.exec_params(sql, id), out);
    }

    static bool blob_of(const pqxx::result& r, Bytes& out)
    {
        if (r.empty())
            return false;
        // binarystring turns the bytea field into raw bytes.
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
        // Failures of connecting and of migration both end here, with the prefix naming the kind
        // of database.
        error = std::string("PostgreSQL: ") + e.what();
        return nullptr;
    }
}
