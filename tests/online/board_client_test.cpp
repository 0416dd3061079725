// The leaderboard's client against a fake board on loopback: each answer the board may give, answers
// too large or too slow, a board that never answers, none at all, and the worker's busy retries and
// its stop.
#include "online/board_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "online/board_answer.h"
#include "online/fake_board.h"
#include "support/temp_folder.h"

namespace {

constexpr std::size_t HUNDRED_MB = std::size_t(100) << 20;

// A socket that takes connections into its backlog and never reads or answers.
class SilentBoard {
public:
    SilentBoard()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~SilentBoard() { close(fd_); }
    int fd() const { return fd_; }
    BoardServer server() const { return BoardServer{"http://127.0.0.1:" + std::to_string(port_), ""}; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A board whose answer is a header that never ends: `lines` header lines at a time, `pause_ms` apart.
class HeaderBoard {
public:
    HeaderBoard(int lines, int pause_ms)
    {
        thread_ = std::thread([this, lines, pause_ms] {
            const int client = accept(silent_.fd(), nullptr, nullptr);
            // A client that stops reading without closing fills the socket's buffer: a send gives up
            // after a tenth of a second, so that the board still notices when it is told to stop.
            const timeval patience{0, 100000};
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            std::string block;
            for (int i = 0; i < lines; i++)
                block += "X-Wait: more\r\n";
            bool open = send(client, "HTTP/1.1 200 OK\r\n", 17, MSG_NOSIGNAL) > 0;
            while (open && !stop_) {
                open = send(client, block.data(), block.size(), MSG_NOSIGNAL) > 0 || errno == EAGAIN;
                std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            }
            close(client);
        });
    }
    ~HeaderBoard()
    {
        stop_ = true;
        thread_.join();
    }
    BoardServer server() const { return silent_.server(); }

private:
    SilentBoard silent_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const BoardRequest SEND = {7, "POST", "/api/replays", "KRP-bytes", BOARD_JSON_MAX_BYTES};

// The exchange on a thread of its own: a client that hangs fails the test instead of the run.
BoardReply exchange_bounded(const BoardServer& server, const BoardRequest& request)
{
    auto reply = std::async(std::launch::async, [&] { return board_client_exchange(server, request); });
    if (reply.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the exchange never ended";
        std::abort();
    }
    return reply.get();
}

TEST(BoardClient, EachAnswerOfTheBoardIsReadAsItsOutcome)
{
    struct Case {
        const char* what;
        int status;
        const char* body;
        const char* retry_after;
        SendOutcome outcome;
        int64_t score_rank;
        const char* reason;
    };
    const Case cases[] = {
        {"ranked", 201, R"({"id":4,"ranks":{"score":3,"floor":1,"combo":12}})", "", SEND_RANKED, 3, ""},
        {"ranked, ranks damaged", 201, R"({"id":4,"ranks":{"score":"3"}})", "", SEND_RANKED, 0, ""},
        {"ranked, body not JSON", 201, "{{{", "", SEND_RANKED, 0, ""},
        {"duplicate", 409, R"({"error":"duplicate","reason":"the same game is on the board"})", "", SEND_REFUSED, 0,
         "already on the board"},
        {"does not hold", 422, R"({"error":"replay does not hold","reason":"the game ends on floor 12, not 40"})", "",
         SEND_REFUSED, 0, "the game ends on floor 12, not 40"},
        {"does not hold, no reason", 422, "[]", "", SEND_REFUSED, 0, "the game does not hold"},
        {"reason with control bytes", 422, "{\"reason\":\"bad\\u0007\\u00e9!\"}", "", SEND_REFUSED, 0,
         "bad?"
         "?!"},
        {"rate limited", 429, R"({"reason":"too many submissions from this address"})", "7", SEND_BUSY, 0,
         "too many submissions from this address"},
        {"busy", 503, "", "1", SEND_BUSY, 0, "the board is busy"},
        {"server error", 500, "{}", "", SEND_UNREACHABLE, 0, ""},
    };
    for (const Case& c : cases) {
        FakeBoard board([&c](const httplib::Request& req, httplib::Response& res) {
            EXPECT_EQ(req.body, "KRP-bytes") << c.what;
            res.status = c.status;
            if (c.retry_after[0])
                res.set_header("Retry-After", c.retry_after);
            res.set_content(c.body, "application/json");
        });
        const BoardReply r = exchange_bounded(board.server(), SEND);
        EXPECT_EQ(r.tag, 7) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        const SendAnswer a = board_answer_send(r.status, r.body, r.retry_after);
        EXPECT_EQ(a.outcome, c.outcome) << c.what;
        EXPECT_EQ(a.ranks[0], c.score_rank) << c.what;
        EXPECT_EQ(a.reason, c.reason) << c.what;
        if (c.outcome == SEND_BUSY) {
            EXPECT_EQ(a.retry_after, std::atoi(c.retry_after)) << c.what;
        }
    }
}

TEST(BoardClient, AnAnswerOverItsCapIsRefusedWithoutReadingItAll)
{
    std::atomic<std::size_t> provided{0};
    const auto endless = [&provided](std::size_t, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, 'x');
        provided += block.size();
        return provided < HUNDRED_MB && sink.write(block.data(), block.size());
    };
    const std::function<void(httplib::Response&)> answers[] = {
        // 100 MB announced by its length: refused on the header alone.
        [&](httplib::Response& res) {
            res.set_content_provider(
                HUNDRED_MB, "application/json",
                [&](std::size_t offset, std::size_t, httplib::DataSink& sink) { return endless(offset, sink); });
        },
        // 100 MB in chunks, no length: refused once the cap is passed.
        [&](httplib::Response& res) { res.set_chunked_content_provider("application/json", endless); },
    };
    for (const auto& answer : answers) {
        provided = 0;
        FakeBoard board([&](const httplib::Request&, httplib::Response& res) { answer(res); });
        const BoardReply r = exchange_bounded(board.server(), SEND);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.problem, "answer too large");
        EXPECT_TRUE(r.body.empty());
        EXPECT_LT(provided.load(), HUNDRED_MB / 4);
    }
}

TEST(BoardClient, NoBoardOrASilentOneEndsAsNotReachable)
{
    SilentBoard silent;
    int closed_port = 0;
    {
        SilentBoard gone; // its port, closed again: connections to it are refused
        closed_port = std::stoi(gone.server().url.substr(gone.server().url.rfind(':') + 1));
    }
    const BoardServer servers[] = {
        silent.server(),
        BoardServer{"http://127.0.0.1:" + std::to_string(closed_port), ""},
        BoardServer{"not a url", ""},
    };
    for (const BoardServer& s : servers) {
        const BoardReply r = exchange_bounded(s, SEND);
        EXPECT_EQ(r.status, 0) << s.url;
        EXPECT_EQ(r.problem, "not reachable") << s.url;
    }
}

// HTTPS: a board whose certificate the client trusts is talked to; the same board is refused against
// the system's store, where its own-made certificate is in no chain.
TEST(BoardClient, HttpsTalksOnlyToABoardWhoseCertificateIsTrusted)
{
    TempDir dir;
    const std::string cert = dir.path() + "/board.pem", key = dir.path() + "/board.key";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
    FakeBoard board([](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); },
                    cert, key);
    const BoardRequest tables = {1, "GET", "/api/tables/score?limit=5", "", BOARD_JSON_MAX_BYTES};
    const BoardReply trusted = exchange_bounded(board.server(cert), tables);
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(trusted.body, "{}");
    const BoardReply unknown = exchange_bounded(board.server(), tables);
    EXPECT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.problem, "not reachable");
    EXPECT_EQ(board.requests.load(), 1);
}

// A header that never ends is cut: trickled line by line, each within the read time-out, once the
// whole answer is late; flooded, once the connection brought in more than an answer may, long before
// the library has kept more than a few megabytes of its lines.
TEST(BoardClient, AHeaderThatNeverEndsIsCut)
{
    struct Case {
        int lines, pause_ms;
        const char* problem;
    };
    const Case cases[] = {{1, 500, "answer too slow"}, {10000, 0, "answer too large"}};
    for (const Case& c : cases) {
        HeaderBoard board(c.lines, c.pause_ms);
        const BoardReply r = exchange_bounded(board.server(), SEND);
        EXPECT_EQ(r.status, 0) << c.problem;
        EXPECT_EQ(r.problem, c.problem);
    }
}

TEST(BoardClient, TheWorkerAsksABusyBoardAgainThenHandsTheAnswerOver)
{
    FakeBoard board([](const httplib::Request&, httplib::Response& res) {
        res.status = 429;
        res.set_header("Retry-After", "1");
        res.set_content("{}", "application/json");
    });
    auto worker = board_client_start(board.server());
    ASSERT_TRUE(board_client_queue(*worker, SEND));
    BoardReply r;
    while (!board_client_take(*worker, &r))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(board.requests.load(), 1 + BOARD_BUSY_RETRIES);
    EXPECT_EQ(board_client_pending(*worker), 0);
    board_client_stop(worker, 1000);
}

TEST(BoardClient, StoppingLeavesARequestTheBoardNeverAnswersAndQueuesNoMore)
{
    SilentBoard silent;
    auto worker = board_client_start(silent.server());
    int queued = 0;
    while (queued <= BOARD_QUEUE_MAX + 1 && board_client_queue(*worker, SEND))
        queued++;
    // The worker may have taken the first request off the queue already.
    EXPECT_GE(queued, BOARD_QUEUE_MAX) << "the queue takes as many as it holds";
    EXPECT_LE(queued, BOARD_QUEUE_MAX + 1) << "the queue has a bound";
    board_client_stop(worker, 50); // returns although the request under way is still waiting
    EXPECT_FALSE(board_client_queue(*worker, SEND));
    BoardReply r;
    EXPECT_FALSE(board_client_take(*worker, &r));
}

} // namespace
