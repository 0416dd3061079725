// Slow clients against the real krestal-board over loopback: TRICKLERS connections, each from an
// address of its own in 127.0.0.0/8, send a submission one byte a second (and connect again when the
// board gives up on them), while one ordinary client on 127.0.0.1 reads the table and submits, 200
// requests a second, for SECONDS. Passes when every ordinary request was answered as it should be;
// prints the answer times' percentiles and how the tricklers ended. With GOAL_MS, fails too when the
// 99th percentile is over it.
//   board_trickle KRESTAL_BOARD TRICKLERS SECONDS [GOAL_MS]
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "board/board_fixture.h"
#include "board/board_spawn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ORDINARY_PACE_MS = 5; // the ordinary client sends a request every 5 ms, well within its rate

// One slow client: its own source address, its request, and how far it got.
struct Trickler {
    int fd = -1;
    in_addr_t source;
    std::size_t sent = 0;
};

const std::string SLOW_REQUEST =
    "POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: 800\r\n\r\n" + std::string(800, 'x');

int connect_from(in_addr_t source, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = source;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

struct TrickleCount {
    int reconnects = 0; // the board ended a trickler's connection
    int bytes = 0;
};

// Every second, one more byte on every connection; a connection the board ended is opened again.
void trickle(int count, int port, const std::atomic<bool>& done, TrickleCount& tally)
{
    std::vector<Trickler> slow(static_cast<std::size_t>(count));
    for (int i = 0; i < count; i++) {
        slow[std::size_t(i)].source = htonl((127u << 24) | (uint32_t(1 + i / 250) << 8) | uint32_t(1 + i % 250));
        slow[std::size_t(i)].fd = connect_from(slow[std::size_t(i)].source, port);
    }
    while (!done) {
        for (Trickler& t : slow) {
            char answer[512];
            const bool ended =
                recv(t.fd, answer, sizeof answer, MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != ENOTCONN);
            if (ended) {
                close(t.fd);
                t.fd = connect_from(t.source, port);
                t.sent = 0;
                tally.reconnects++;
            } else if (send(t.fd, &SLOW_REQUEST[t.sent % SLOW_REQUEST.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                t.sent++;
                tally.bytes++;
            }
        }
        for (int i = 0; i < 10 && !done; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (Trickler& t : slow)
        close(t.fd);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return std::fputs("usage: board_trickle KRESTAL_BOARD TRICKLERS SECONDS [GOAL_MS]\n", stderr), 2;
    signal(SIGPIPE, SIG_IGN);
    const int tricklers = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const TempDir folder;
    const BoardSpawned server =
        board_spawn(argv[1], {"--database", folder.path() + "/board.db", "--rate", "1000", "--burst", "1000"});
    if (server.port <= 0)
        return std::fputs("the server did not start\n", stderr), 1;
    std::atomic<bool> done{false};
    TrickleCount tally;
    std::thread slow([&] { trickle(tricklers, server.port, done, tally); });
    std::this_thread::sleep_for(std::chrono::seconds(1)); // every trickler connected and sending
    // The ordinary client: a new connection for each request, each waited for at most 5 s.
    const Bytes game = board_golden("golden_game.krp");
    const std::string body(game.begin(), game.end());
    std::vector<double> ms;
    int wrong = 0;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    while (Clock::now() < end) {
        httplib::Client c("127.0.0.1", server.port);
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(5, 0);
        const bool submit = ms.size() % 4 == 0;
        const Clock::time_point sent = Clock::now();
        const auto r = submit ? c.Post("/api/replays", body, "application/octet-stream") : c.Get("/api/tables/score");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        const int want = !submit ? 200 : ms.size() == 1 ? 201 : 409;
        wrong += !r || r->status != want;
        if ((!r || r->status != want) && wrong <= 10)
            std::fprintf(stderr, "request %zu: %s\n", ms.size(),
                         r ? std::to_string(r->status).c_str() : httplib::to_string(r.error()).c_str());
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(ORDINARY_PACE_MS));
    }
    done = true;
    slow.join();
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
    const double p99 = percentile(ms, 0.99);
    std::printf("%d tricklers (%d bytes sent, %d connections ended by the board) for %.0f s\n", tricklers, tally.bytes,
                tally.reconnects, seconds);
    std::printf("%zu ordinary requests, %d answered wrongly; answer times: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                ms.size(), wrong, percentile(ms, 0.5), p99, percentile(ms, 1.0));
    const bool fast = argc < 5 || p99 < std::atof(argv[4]);
    if (!fast)
        std::printf("the 99th percentile is over the goal of %s ms\n", argv[4]);
    const bool ok = wrong == 0 && fast && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("%s\n", ok ? "trickle test passed" : "trickle test FAILED");
    return ok ? 0 : 1;
}
