// Load on the real krestal-board over loopback: COUNT fresh bot games (and some of them again under
// other names) sent by CLIENTS concurrent clients, then every table read back whole. Passes when every
// game was accepted exactly once, every copy was refused as a duplicate, and each table holds each
// accepted entry once. Prints throughput, the server's CPU time and the answer times' percentiles.
// Usage: board_load KRESTAL_BOARD COUNT CLIENTS [MIN_GAME_SECONDS] (only bot games at least that long)
// The database: KRESTAL_TEST_POSTGRES names one, else an SQLite file; or boards already running, behind
// a proxy, as KRESTAL_TEST_BOARDS names them (see running_boards).
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "board/board_fixture.h"
#include "board/board_spawn.h"
#include "board/entry.h"
#include "core/playback.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int COPY_EVERY = 50; // one submission in 50 is an earlier game sent again under another name

struct Work {
    std::vector<Bytes> files;
    std::vector<bool> is_copy;
    size_t distinct = 0;
    double game_seconds = 0; // average length of the games
};

// The bot games first, then the copies: a copy never races the game it copies.
Work make_work(int count, int min_seconds)
{
    Work w;
    std::set<std::string> keys;
    int64_t ticks = 0;
    const int copies = count / COPY_EVERY;
    for (unsigned seed = 100000; int(w.files.size()) < count - copies;) {
        int64_t fall = 0;
        const Bytes file = board_finished_game(seed, &fall);
        // Shorter games than asked for are left out.
        if (fall >= int64_t(min_seconds) * 50) {
            Replay* r = replay_decode(file.data(), file.size());
            w.files.push_back(file);
            w.is_copy.push_back(false);
            keys.insert(entry_game_key(*r));
            ticks += fall;
            replay_free(r);
        }
    }
    for (int i = 0; i < copies; i++) {
        const Bytes& original = w.files[size_t(i * (COPY_EVERY - 1))];
        Replay* r = replay_decode(original.data(), original.size());
        std::snprintf(r->player_name, sizeof r->player_name, "copy %d", i);
        r->checksum = replay_checksum(r);
        w.files.push_back(replay_encode(r));
        w.is_copy.push_back(true);
        replay_free(r);
    }
    w.distinct = keys.size();
    w.game_seconds = double(ticks) / double(std::max(1, count - copies)) / 50.0;
    return w;
}

// CPU seconds the process has used so far.
double cpu_seconds(pid_t pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr)
        return 0;
    char text[2048] = "";
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    const char* p = std::strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    if (p == nullptr || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Tally {
    std::mutex mutex;
    std::vector<double> answer_ms; // every answer's time, the 503s included
    std::vector<int64_t> accepted_ids;
    int created = 0, duplicates = 0, busy = 0, other = 0;
};

void send_all(int port, const Work& w, std::atomic<size_t>& next, Tally& t)
{
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    for (size_t i = next++; i < w.files.size(); i = next++) {
        const std::string body(w.files[i].begin(), w.files[i].end());
        for (;;) {
            const Clock::time_point sent = Clock::now();
            const auto r = c.Post("/api/replays", body, "application/octet-stream");
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            std::unique_lock<std::mutex> lock(t.mutex);
            t.answer_ms.push_back(ms);
            const int status = r ? r->status : 0;
            if (status == 503) {
                t.busy++;
                lock.unlock();
                // Sooner than Retry-After asks: the load test measures the board, not the wait.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (status == 201 && !w.is_copy[i]) {
                t.created++;
                t.accepted_ids.push_back(nlohmann::json::parse(r->body)["id"].get<int64_t>());
            } else if (status == 409 && w.is_copy[i]) {
                t.duplicates++;
            } else {
                t.other++;
                std::fprintf(stderr, "submission %zu: %d %s\n", i, status,
                             r ? r->body.c_str() : ("no answer: " + httplib::to_string(r.error())).c_str());
            }
            break;
        }
    }
}

// The ids in a whole table, read page by page; false when a page cannot be read.
bool read_table(int port, const char* table, std::vector<int64_t>& ids, long long& total)
{
    httplib::Client c("127.0.0.1", port);
    for (long long offset = 0;; offset += 100) {
        const auto r =
            c.Get(("/api/tables/" + std::string(table) + "?limit=100&offset=" + std::to_string(offset)).c_str());
        if (!r || r->status != 200)
            return false;
        const nlohmann::json page = nlohmann::json::parse(r->body);
        total = page["total"];
        for (const auto& e : page["entries"])
            ids.push_back(e["id"]);
        if (page["entries"].size() < 100)
            return true;
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

bool tables_hold(int port, std::vector<int64_t> accepted)
{
    std::sort(accepted.begin(), accepted.end());
    bool ok = true;
    for (const BoardTableInfo& t : BOARD_TABLES) {
        std::vector<int64_t> ids;
        long long total = -1;
        const bool read = read_table(port, t.name, ids, total);
        std::sort(ids.begin(), ids.end());
        const bool same = read && ids == accepted && total == (long long)accepted.size();
        std::printf("table %s: %zu entries, total %lld: %s\n", t.name, ids.size(), total,
                    same ? "every accepted entry once" : "MISMATCH");
        ok = ok && same;
    }
    return ok;
}

// The ports of boards started by someone else, from KRESTAL_TEST_BOARDS ("PORT PORT ..."): the first
// takes the submissions (a proxy in front of the others), each is asked for the tables. Empty when
// the variable is not set: the test starts a board of its own.
std::vector<int> running_boards()
{
    std::vector<int> ports;
    const char* list = std::getenv("KRESTAL_TEST_BOARDS");
    for (char* end = nullptr; list != nullptr && *list != '\0'; list = end) {
        const long port = std::strtol(list, &end, 10);
        if (end == list || port <= 0 || port > 65535)
            break;
        ports.push_back(int(port));
    }
    return ports;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return std::fputs("usage: board_load KRESTAL_BOARD COUNT CLIENTS [MIN_GAME_SECONDS]\n", stderr), 2;
    const int count = std::atoi(argv[2]);
    const int clients = std::atoi(argv[3]);
    const Clock::time_point made = Clock::now();
    const Work w = make_work(count, argc == 5 ? std::atoi(argv[4]) : 0);
    std::printf("%d submissions (%zu distinct games of %.0f s on average, %d copies) made in %.1f s\n", count,
                w.distinct, w.game_seconds, count / COPY_EVERY,
                std::chrono::duration<double>(Clock::now() - made).count());
    const TempDir folder;
    const char* pg = std::getenv("KRESTAL_TEST_POSTGRES");
    const std::string database = pg ? pg : folder.path() + "/board.db";
    const std::vector<int> running = running_boards();
    const BoardSpawned server =
        running.empty() ? board_spawn(argv[1], board_load_options(database)) : BoardSpawned{-1, running[0]};
    if (server.port <= 0)
        return std::fputs("the server did not start\n", stderr), 1;
    const double cpu_before = cpu_seconds(server.pid);
    Tally t;
    std::atomic<size_t> next{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; i++)
        threads.emplace_back([&] { send_all(server.port, w, next, t); });
    for (std::thread& th : threads)
        th.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds(server.pid) - cpu_before;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf(
        "%s, %d clients, %u cores: %d accepted, %d duplicates refused, %d answered 503 and sent again, %d other\n",
        pg ? "PostgreSQL" : "SQLite", clients, cores, t.created, t.duplicates, t.busy, t.other);
    std::printf(
        "%.1f s: %.0f submissions verified per second (%.0f per core); server CPU %.1f s, %.0f per CPU second\n",
        seconds, count / seconds, count / seconds / cores, cpu, cpu > 0 ? count / cpu : 0.0);
    std::printf("answer times: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(t.answer_ms, 0.50),
                percentile(t.answer_ms, 0.99), percentile(t.answer_ms, 1.0));
    bool held = true;
    for (const int port : running.empty() ? std::vector<int>{server.port} : running) {
        std::printf("the tables as the board at port %d answers them:\n", port);
        held = tables_hold(port, t.accepted_ids) && held;
    }
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
    }
    const bool ok = held && t.created == int(w.distinct) && t.duplicates == count / COPY_EVERY && t.other == 0;
    std::printf("%s\n", ok ? "load test passed" : "load test FAILED");
    return ok ? 0 : 1;
}
