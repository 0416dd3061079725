// The real krestal-board on a loopback port, asked over HTTP: golden replays accepted and ranked, every
// refusal with its status and its line in the log, the tables, the files, the page, the limits.
// The database is an SQLite file, or the PostgreSQL database KRESTAL_TEST_POSTGRES names.
#include <httplib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "board/board_fixture.h"

extern char** environ;

namespace {

using nlohmann::json;

// One server process with its own database, stopped with SIGTERM at the end.
class BoardProcess {
public:
    explicit BoardProcess(std::vector<std::string> extra = {})
    {
        char pattern[] = "/tmp/krestal_board_api_XXXXXX";
        dir_ = mkdtemp(pattern);
        const char* pg = std::getenv("KRESTAL_TEST_POSTGRES");
        wipe_postgres(pg);
        std::vector<std::string> args = {KRESTAL_BOARD, "--port", "0", "--database", pg ? pg : dir_ + "/board.db"};
        args.insert(args.end(), extra.begin(), extra.end());
        start(args);
    }
    ~BoardProcess()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the server did not stop cleanly";
        std::system(("rm -rf " + dir_).c_str());
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c;
    }
    int port() const { return port_; }
    std::string log() const
    {
        std::ifstream in(dir_ + "/server.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // True once the log holds `text`; the server logs a request after it has answered it.
    bool log_has(const std::string& text) const
    {
        for (int i = 0; i < 100; i++) {
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    static void wipe_postgres(const char* url)
    {
        if (url != nullptr)
            std::system(("psql -q '" + std::string(url) + "' -c 'DROP TABLE IF EXISTS gifs, entries, board_schema' 2>/dev/null").c_str());
    }
    void start(const std::vector<std::string>& args)
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* from = fdopen(out[0], "r");
        char line[256] = "";
        ASSERT_NE(std::fgets(line, sizeof line, from), nullptr) << log();
        std::fclose(from);
        const char* colon = std::strrchr(line, ':');
        ASSERT_NE(colon, nullptr) << line;
        port_ = std::atoi(colon + 1);
        ASSERT_GT(port_, 0) << line;
    }

    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

httplib::Result post(httplib::Client& c, const Bytes& file)
{
    return c.Post("/api/replays", std::string(file.begin(), file.end()), "application/octet-stream");
}

json body(const httplib::Result& r) { return json::parse(r->body); }

// A raw connection that sends `head` and then stalls, as a slow client does.
int stalled_connection(int port, const std::string& head)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || write(fd, head.data(), head.size()) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Clients here write bodies the server may refuse unread.
const bool no_sigpipe = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
}();

TEST(BoardApi, GoldenReplaysAreAcceptedRankedAndServed)
{
    BoardProcess board;
    httplib::Client c = board.client();
    struct Golden {
        const char* file;
        int score;
        json ranks;
    };
    const Golden goldens[] = {
        {"golden_game.krp", 145, {{"score", 1}, {"floor", 1}, {"combo", 1}}},
        {"bot_climb_100.krp", 1064, {{"score", 1}, {"floor", 1}, {"combo", 1}}},
        {"bot_rejump.krp", 655, {{"score", 2}, {"floor", 2}, {"combo", 3}}},
    };
    for (const Golden& g : goldens) {
        const auto r = post(c, board_golden(g.file));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << g.file << ": " << r->body;
        const json e = body(r);
        EXPECT_EQ(e["score"], g.score) << g.file;
        EXPECT_EQ(e["ranks"], g.ranks) << g.file;
        EXPECT_EQ(r->get_header_value("Location"), "/api/replays/" + std::to_string(e["id"].get<int>()));
    }
    const auto table = c.Get("/api/tables/score?limit=2&offset=1");
    ASSERT_EQ(table->status, 200);
    const json t = body(table);
    EXPECT_EQ(t["total"], 3);
    ASSERT_EQ(t["entries"].size(), 2u);
    EXPECT_EQ(t["entries"][0]["score"], 655);
    EXPECT_EQ(t["entries"][0]["rank"], 2);
    EXPECT_EQ(t["entries"][1]["score"], 145);
    const auto floors = c.Get("/api/tables/floor");
    EXPECT_EQ(body(floors)["entries"][0]["floor"], 100);
    const auto combos = c.Get("/api/tables/combo");
    EXPECT_EQ(body(combos)["entries"].size(), 3u);
    const auto entry = c.Get("/api/replays/2");
    ASSERT_EQ(entry->status, 200);
    EXPECT_EQ(body(entry)["floor"], 100);
    EXPECT_EQ(body(entry)["ranks"]["floor"], 1);
    const auto file = c.Get("/api/replays/2.krp");
    ASSERT_EQ(file->status, 200);
    const Bytes golden = board_golden("bot_climb_100.krp");
    EXPECT_EQ(file->body, std::string(golden.begin(), golden.end()));
}

TEST(BoardApi, RefusalsCarryTheirStatusAndReasonAndAreLogged)
{
    BoardProcess board;
    httplib::Client c = board.client();
    ASSERT_EQ(post(c, board_golden("bot_rejump.krp"))->status, 201);
    Bytes damaged = board_golden("bot_climb_100.krp");
    damaged[REPLAY_AT_NAME] ^= 0x20;
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    };
    const Bytes cheat = board_altered("bot_climb_100.krp", [](Replay& r) { r.floor = 500; });
    const Bytes duplicate = board_altered("bot_rejump.krp", [](Replay& r) { std::strcpy(r.player_name, "Thief"); });
    const Case cases[] = {
        {"damaged", std::string(damaged.begin(), damaged.end()), 400, "not a valid Krestal replay"},
        {"foreign", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x'), 400, "not a valid Krestal replay"},
        {"cheated", std::string(cheat.begin(), cheat.end()), 422, "differs: played again the game gives score 1064, floor 100"},
        {"duplicate", std::string(duplicate.begin(), duplicate.end()), 409, "this game is on the board already"},
    };
    for (const Case& k : cases) {
        const auto r = c.Post("/api/replays", k.body, "application/octet-stream");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        const std::string reason = body(r)["reason"];
        EXPECT_EQ(reason.rfind(k.reason, 0), 0u) << k.what << ": " << reason;
        EXPECT_TRUE(board.log_has("POST /api/replays: " + std::to_string(k.status) + " " + k.reason))
            << k.what << "\n" << board.log();
    }
    // Over 1 MiB is refused on its announced length, before anything of the body is read.
    const int big = stalled_connection(board.port(), "POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\n");
    char answer[512] = "";
    ASSERT_GT(read(big, answer, sizeof answer - 1), 0);
    close(big);
    EXPECT_EQ(std::strncmp(answer, "HTTP/1.1 413 ", 13), 0) << answer;
    EXPECT_TRUE(board.log_has("POST /api/replays: 413 a replay file is at most 1 MiB"));
    struct Get {
        const char* path;
        int status;
    };
    const Get gets[] = {
        {"/api/replays/99", 404},  {"/api/replays/99.krp", 404}, {"/api/replays/99.gif", 404},
        {"/api/tables/names", 404}, {"/api/tables/score?limit=101", 400}, {"/api/tables/score?offset=-1", 400},
        {"/api/tables/score?limit=1e3", 400}, {"/api/replays/..%2f..%2fetc%2fpasswd", 404}, {"/etc/passwd", 404},
        {"/api/replays/7%0a2026-01-01 00:00:00 forged line", 404},
    };
    for (const Get& g : gets) {
        const auto r = c.Get(g.path);
        ASSERT_TRUE(r) << g.path;
        EXPECT_EQ(r->status, g.status) << g.path;
        EXPECT_TRUE(json::accept(r->body)) << g.path << ": " << r->body;
    }
    EXPECT_EQ(body(c.Get("/api/tables/score"))["total"], 1);
    EXPECT_TRUE(board.log_has("GET /api/replays/7?2026-01-01 00:00:00 forged line: 404"));
}

TEST(BoardApi, ThePageShowsNamesAsText)
{
    BoardProcess board;
    httplib::Client c = board.client();
    // The browser check posts the same file (KRESTAL_WRITE_GOLDEN=1 writes it again).
    const Bytes file = board_altered("golden_game.krp", [](Replay& r) {
        std::strcpy(r.player_name, "<script>alert(1)</script>");
    });
    if (std::getenv("KRESTAL_WRITE_GOLDEN")) {
        FILE* f = std::fopen(board_golden_path("script_name.krp").c_str(), "wb");
        ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
        std::fclose(f);
    }
    EXPECT_EQ(board_golden("script_name.krp"), file);
    ASSERT_EQ(post(c, file)->status, 201);
    const auto page = c.Get("/");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->body.find("<script"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"/api/replays/1.gif\""), std::string::npos);
    EXPECT_EQ(body(c.Get("/api/replays/1"))["player_name"], "<script>alert(1)</script>");
}

TEST(BoardApi, AGifIsRenderedOnceThenServedFromTheDatabase)
{
    BoardProcess board;
    httplib::Client c = board.client();
    ASSERT_EQ(post(c, board_golden("golden_game.krp"))->status, 201);
    const auto first = c.Get("/api/replays/1.gif");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body << board.log();
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/gif");
    EXPECT_EQ(first->body.rfind("GIF89a", 0), 0u);
    EXPECT_EQ(first->body.back(), ';'); // the GIF trailer: the file is whole
    const auto again = c.Get("/api/replays/1.gif");
    ASSERT_EQ(again->status, 200);
    EXPECT_EQ(again->body, first->body);
    EXPECT_TRUE(board.log_has("rendered a GIF"));
    const std::string log = board.log();
    EXPECT_EQ(log.find("rendered a GIF", log.find("rendered a GIF") + 1), std::string::npos) << log;
}

TEST(BoardApi, AnAddressOverItsRateIsToldToWait)
{
    BoardProcess board({"--rate", "1", "--burst", "2"});
    httplib::Client c = board.client();
    const Bytes junk = {'x'};
    EXPECT_EQ(post(c, junk)->status, 400);
    EXPECT_EQ(post(c, junk)->status, 400);
    const auto r = post(c, junk);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(r->get_header_value("Retry-After"), "1");
    EXPECT_EQ(c.Get("/api/tables/score")->status, 200); // reading has its own, larger allowance
    EXPECT_TRUE(board.log_has("429 too many submissions from this address")) << board.log();
}

// A replay whose game nobody plays: the character stands until the runs end, `ticks` ticks later.
Bytes standing_game(int32_t ticks)
{
    Replay* r = replay_create(2);
    r->steps[0] = {0, ticks};
    r->steps[1] = {INPUT_REPLAY_END, 0};
    r->checksum = replay_checksum(r);
    const Bytes bytes = replay_encode(r);
    replay_free(r);
    return bytes;
}

TEST(BoardApi, AFullQueueIsAnswered503WithRetryAfter)
{
    BoardProcess board({"--workers", "1", "--queue", "1", "--rate", "1000", "--burst", "1000"});
    const Bytes slow = standing_game(1000000); // several hundred milliseconds of play each
    std::vector<std::future<int>> answers;
    for (int i = 0; i < 12; i++)
        answers.push_back(std::async(std::launch::async, [&] {
            httplib::Client c = board.client();
            const auto r = post(c, slow);
            return r ? (r->status == 503 && r->get_header_value("Retry-After") == "1" ? 503 : r->status) : 0;
        }));
    int busy = 0;
    int judged = 0;
    for (auto& a : answers) {
        const int status = a.get();
        busy += status == 503;
        judged += status == 422;
    }
    EXPECT_GE(busy, 1);
    EXPECT_GE(judged, 1);
    EXPECT_EQ(busy + judged, 12);
}

TEST(BoardApi, AStalledClientHoldsNoWorker)
{
    BoardProcess board({"--workers", "1", "--queue", "1"});
    // Announces a replay and sends half of it, then nothing.
    const Bytes file = board_golden("bot_climb_100.krp");
    const std::string head = "POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(file.size()) +
                             "\r\n\r\n" + std::string(file.begin(), file.begin() + long(file.size() / 2));
    const int stalled = stalled_connection(board.port(), head);
    ASSERT_GE(stalled, 0);
    httplib::Client c = board.client();
    const auto start = std::chrono::steady_clock::now();
    const auto r = post(c, board_golden("bot_rejump.krp"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The stalled client is given up on and told so.
    char answer[512] = "";
    const ssize_t n = read(stalled, answer, sizeof answer - 1);
    close(stalled);
    EXPECT_TRUE(n <= 0 || std::strstr(answer, " 408 ") || std::strstr(answer, " 400 ")) << answer;
}

} // namespace
