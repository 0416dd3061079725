// The board killed in the middle of a load run: CLIENTS clients send COUNT fresh bot games, the server
// is killed with SIGKILL once half of them are answered, and started again on the same database.
// Passes when every game answered 201 before the kill is on the board with its score, and the games
// sent again afterwards (those never answered, and a few answered ones) are each stored once: none
// lost, none doubled.
//   board_kill KRESTAL_BOARD COUNT CLIENTS
// The database: KRESTAL_TEST_POSTGRES names one, else an SQLite file.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "board/board_fixture.h"
#include "board/board_spawn.h"

namespace {

constexpr int KILL_WAIT_MS = 120000; // for half the answers; the server is killed then in any case

struct Answered {
    std::mutex mutex;
    std::vector<int64_t> ids;    // per game: its id once answered 201, else 0
    std::vector<int32_t> scores; // per game: the score its header gives
    std::atomic<std::size_t> count{0};
};

httplib::Result submit(httplib::Client& c, const Bytes& game)
{
    return c.Post("/api/replays", std::string(game.begin(), game.end()), "application/octet-stream");
}

// Sends games until they are all sent or the server is gone.
void send_until_killed(int port, const std::vector<Bytes>& games, std::atomic<std::size_t>& next, Answered& a)
{
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    for (std::size_t i = next++; i < games.size(); i = next++) {
        auto r = submit(c, games[i]);
        while (r && r->status == 503)
            r = submit(c, games[i]);
        if (!r)
            return; // killed
        if (r->status == 201) {
            std::lock_guard<std::mutex> lock(a.mutex);
            a.ids[i] = nlohmann::json::parse(r->body)["id"].get<int64_t>();
        }
        a.count++;
    }
}

// Games answered 201 that the restarted board lacks or holds with another score.
int missing(httplib::Client& c, const Answered& a)
{
    int lost = 0;
    for (std::size_t i = 0; i < a.ids.size(); i++) {
        if (a.ids[i] == 0)
            continue;
        const auto r = c.Get(("/api/replays/" + std::to_string(a.ids[i])).c_str());
        if (!r || r->status != 200 || nlohmann::json::parse(r->body)["score"] != a.scores[i]) {
            std::fprintf(stderr, "game %zu, answered 201 as entry %lld, is not on the board\n", i, (long long)a.ids[i]);
            lost++;
        }
    }
    return lost;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return std::fputs("usage: board_kill KRESTAL_BOARD COUNT CLIENTS\n", stderr), 2;
    const std::size_t count = std::size_t(std::atoi(argv[2]));
    std::vector<Bytes> games;
    Answered a;
    for (unsigned seed = 500000; games.size() < count;) {
        games.push_back(board_finished_game(seed));
        Replay* r = replay_decode(games.back().data(), games.back().size());
        a.scores.push_back(r->score);
        replay_free(r);
    }
    a.ids.assign(count, 0);
    const TempDir folder;
    const char* pg = std::getenv("KRESTAL_TEST_POSTGRES");
    const std::vector<std::string> args = board_load_options(pg ? pg : folder.path() + "/board.db");
    const BoardSpawned first = board_spawn(argv[1], args);
    if (first.port <= 0)
        return std::fputs("the server did not start\n", stderr), 1;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < std::atoi(argv[3]); i++)
        clients.emplace_back([&] { send_until_killed(first.port, games, next, a); });
    for (int waited = 0; a.count < count / 2 && waited < KILL_WAIT_MS; waited++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(first.pid, SIGKILL);
    waitpid(first.pid, nullptr, 0);
    for (std::thread& t : clients)
        t.join();
    std::size_t answered = 0;
    for (int64_t id : a.ids)
        answered += id != 0;

    const BoardSpawned second = board_spawn(argv[1], args);
    if (second.port <= 0)
        return std::fputs("the server did not start again\n", stderr), 1;
    httplib::Client c("127.0.0.1", second.port);
    const int lost = missing(c, a);
    // Every game again: those answered before are refused as duplicates, the others stored once.
    int wrong = 0;
    for (std::size_t i = 0; i < count; i++) {
        // A game stored just before the kill may have lost its answer: it is a duplicate now too.
        const auto r = submit(c, games[i]);
        const int status = r ? r->status : 0;
        wrong += !(status == 409 || (status == 201 && a.ids[i] == 0));
    }
    const auto table = c.Get("/api/tables/score?limit=1");
    const long long total =
        table && table->status == 200 ? nlohmann::json::parse(table->body)["total"].get<long long>() : -1;
    kill(second.pid, SIGTERM);
    waitpid(second.pid, nullptr, 0);
    std::printf("%s: %zu of %zu games answered 201 before the kill; %d of them lost; %d answered wrongly after; "
                "%lld entries at the end\n",
                pg ? "PostgreSQL" : "SQLite", answered, count, lost, wrong, total);
    const bool ok = lost == 0 && wrong == 0 && total == (long long)count && answered > 0;
    std::printf("%s\n", ok ? "kill test passed" : "kill test FAILED");
    return ok ? 0 : 1;
}
