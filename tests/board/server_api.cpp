// The real krestal-board on a loopback port, asked over HTTP: golden replays accepted and ranked, every
// refusal with its status and its line in the log, the tables, the files, the page, the limits.
// The database is an SQLite file, or the PostgreSQL database KRESTAL_TEST_POSTGRES names.
#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <utility>

#include "board/board_fixture.h"
#include "board/site.h"

extern char** environ;

namespace {

using nlohmann::json;

// One server process with its own database, stopped with SIGTERM at the end.
class BoardProcess {
public:
    // `extra` options after the usual ones; `wrapper` runs the board (the program and its options).
    explicit BoardProcess(std::vector<std::string> extra = {}, std::vector<std::string> wrapper = {})
        : dir_(folder_.path())
    {
        const char* pg = std::getenv("KRESTAL_TEST_POSTGRES");
        wipe_postgres(pg);
        database_ = pg ? pg : dir_ + "/board.db";
        std::vector<std::string> args = wrapper;
        args.insert(args.end(), {KRESTAL_BOARD, "--port", "0", "--database", database_});
        args.insert(args.end(), extra.begin(), extra.end());
        start(args);
    }
    ~BoardProcess()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the server did not stop cleanly\n" << log();
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c;
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& database() const { return database_; }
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

    // Runs one SQL statement on the server's database from outside, as an operator would.
    void sql(const std::string& statement) const
    {
        if (const char* pg = std::getenv("KRESTAL_TEST_POSTGRES")) {
            ASSERT_EQ(std::system(("psql -q '" + std::string(pg) + "' -c '" + statement + "'").c_str()), 0);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/board.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

private:
    static void wipe_postgres(const char* url)
    {
        if (url != nullptr)
            std::system(("psql -q '" + std::string(url) + "' -c '" + BOARD_DROP_TABLES + "' 2>/dev/null").c_str());
    }
    void start(const std::vector<std::string>& args)
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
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

    TempDir folder_;
    const std::string dir_;
    std::string database_;
    pid_t pid_ = -1;
    int port_ = 0;
};

httplib::Result post(httplib::Client& c, const Bytes& file)
{
    return c.Post("/api/replays", std::string(file.begin(), file.end()), "application/octet-stream");
}

json body(const httplib::Result& r) { return json::parse(r->body); }

// A connection that sends bytes as they are given, for requests no client library sends: malformed,
// stalled or endless. Waits for the server at most RAW_WAIT_SECONDS at a time.
class RawConnection {
public:
    static constexpr int RAW_WAIT_SECONDS = 20;

    // From `source`, a loopback address (127.x.y.z) other than the usual one, when given.
    explicit RawConnection(int port, const char* source = nullptr) : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        const timeval wait{RAW_WAIT_SECONDS, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (source != nullptr && inet_pton(AF_INET, source, &a.sin_addr) == 1)
            bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server takes no more: it closed the connection or stopped reading.
    bool send(const std::string& bytes)
    {
        for (std::size_t at = 0; connected_ && at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += std::size_t(n);
        }
        return connected_;
    }

    // The next answer whole (status line, headers, and the body its Content-Length announces); what came
    // of it, or nothing, when the connection ended first.
    std::string answer()
    {
        std::size_t head_end = std::string::npos;
        while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos && receive()) {
        }
        if (head_end == std::string::npos)
            return std::exchange(pending_, "");
        const std::size_t length = body_length(pending_.substr(0, head_end));
        while (pending_.size() < head_end + 4 + length && receive()) {
        }
        const std::size_t end = std::min(pending_.size(), head_end + 4 + length);
        const std::string whole = pending_.substr(0, end);
        pending_.erase(0, end);
        return whole;
    }

private:
    bool receive()
    {
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0)
            pending_.append(buffer, std::size_t(n));
        return n > 0;
    }
    static std::size_t body_length(const std::string& head)
    {
        const std::size_t at = head.find("\r\nContent-Length: ");
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + 18));
    }

    int fd_;
    bool connected_ = false;
    std::string pending_;
};

// The status of an answer read whole, 0 when there is none.
int status_of(const std::string& answer)
{
    return answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}

constexpr char NEXT_REQUEST[] = "GET /api/tables/score HTTP/1.1\r\nHost: x\r\n\r\n";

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
        {"cheated", std::string(cheat.begin(), cheat.end()), 422,
         "differs: played again the game gives score 1064, floor 100"},
        {"duplicate", std::string(duplicate.begin(), duplicate.end()), 409, "this game is on the board already"},
    };
    for (const Case& k : cases) {
        const auto r = c.Post("/api/replays", k.body, "application/octet-stream");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        const std::string reason = body(r)["reason"];
        EXPECT_EQ(reason.rfind(k.reason, 0), 0u) << k.what << ": " << reason;
        EXPECT_TRUE(board.log_has("POST /api/replays: " + std::to_string(k.status) + " " + k.reason)) << k.what << "\n"
                                                                                                      << board.log();
    }
    // Over 1 MiB is refused on its announced length, before anything of the body is read.
    RawConnection big(board.port());
    ASSERT_TRUE(big.send("POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\n"));
    const std::string answer = big.answer();
    EXPECT_EQ(status_of(answer), 413) << answer;
    EXPECT_TRUE(board.log_has("POST /api/replays: 413 a replay file is at most 1 MiB"));
    struct Get {
        const char* path;
        int status;
    };
    const Get gets[] = {
        {"/api/replays/99", 404},
        {"/api/replays/99.krp", 404},
        {"/api/replays/99.gif", 404},
        {"/api/tables/names", 404},
        {"/api/tables/score?limit=101", 400},
        {"/api/tables/score?offset=-1", 400},
        {"/api/tables/score?limit=1e3", 400},
        {"/api/replays/..%2f..%2fetc%2fpasswd", 404},
        {"/etc/passwd", 404},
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
    const Bytes file =
        board_altered("golden_game.krp", [](Replay& r) { std::strcpy(r.player_name, "<script>alert(1)</script>"); });
    if (golden_rewrite_requested()) {
        FILE* f = std::fopen(golden_replay_path("script_name.krp").c_str(), "wb");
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

TEST(BoardApi, WithoutTheReplayToolGamesAreStillAcceptedAndTheGifFailsWithItsReason)
{
    const std::string tool = "/nonexistent/krestal-replay";
    BoardProcess board({"--replay-tool", tool});
    EXPECT_TRUE(board.log_has("the replay tool " + tool + " cannot be run (No such file or directory)"));
    httplib::Client c = board.client();
    ASSERT_EQ(post(c, board_golden("golden_game.krp"))->status, 201);
    const auto gif = c.Get("/api/replays/1.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->status, 500);
    EXPECT_TRUE(board.log_has("GIF render failed after"));
    EXPECT_TRUE(board.log_has("the replay tool " + tool + " cannot be started: No such file or directory"));
    EXPECT_EQ(c.Get("/api/replays/1.krp")->status, 200);
}

// A stand-in for the replay tool: a small real video and poster made once by ffmpeg, copied to the
// file the board names after `seconds`, each render counted as a line in renders.txt.
class MediaStandIn {
public:
    explicit MediaStandIn(int seconds = 0)
    {
        const std::string d = folder_.path();
        const std::string make =
            "cd '" + d +
            "' && ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=64x48:rate=50 -f lavfi"
            " -i sine=frequency=440 -t 1 -c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart small.mp4"
            " && ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=64x48 -frames:v 1 small.png";
        EXPECT_EQ(std::system(make.c_str()), 0);
        std::ofstream(d + "/tool") << "#!/bin/sh\ncd '" << d << "'\ncat > /dev/null\nsleep " << seconds
                                   << "\necho \"$4\" >> renders.txt\n"
                                   << "case \"$4\" in\n*.mp4) cp small.mp4 \"$4\";;\n*.png) cp small.png \"$4\";;\n"
                                   << "*) printf 'GIF89a;';;\nesac\n";
        EXPECT_EQ(chmod(tool().c_str(), 0755), 0);
    }
    std::string tool() const { return folder_.path() + "/tool"; }
    std::string file(const std::string& name) const { return TempFolderTest::read_text(folder_.path() + "/" + name); }

private:
    TempDir folder_;
};

// Videos and posters are drawn once and kept; their answers are cached for long, tagged, answered 304
// when the client holds them, and cut to one byte range when asked (206, or 416 past the end).
TEST(BoardApi, VideosAndPostersAreServedOnceWithTagsAndRanges)
{
    const MediaStandIn stand_in;
    BoardProcess board({"--replay-tool", stand_in.tool()});
    httplib::Client c = board.client();
    ASSERT_EQ(post(c, board_golden("golden_game.krp"))->status, 201);
    const std::string video = stand_in.file("small.mp4");
    const std::string poster = stand_in.file("small.png");
    const std::size_t n = video.size();
    ASSERT_GT(n, 100u);
    const auto whole = c.Get("/api/replays/1.mp4");
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200) << whole->body << board.log();
    const std::string tag = whole->get_header_value("ETag");
    EXPECT_FALSE(tag.empty());
    struct Case {
        const char* path;
        httplib::Headers headers;
        int status;
        const char* type;
        std::string content_range;
        std::string body;
    };
    const std::string end = std::to_string(n - 1) + "/" + std::to_string(n);
    const Case cases[] = {
        {"/api/replays/1.mp4", {}, 200, "video/mp4", "", video},
        {"/api/replays/1.png", {}, 200, "image/png", "", poster},
        {"/api/replays/1.mp4",
         {{"Range", "bytes=0-9"}},
         206,
         "video/mp4",
         "bytes 0-9/" + std::to_string(n),
         video.substr(0, 10)},
        {"/api/replays/1.mp4",
         {{"Range", "bytes=-5"}},
         206,
         "video/mp4",
         "bytes " + std::to_string(n - 5) + "-" + end,
         video.substr(n - 5)},
        {"/api/replays/1.mp4",
         {{"Range", "bytes=" + std::to_string(n - 2) + "-" + std::to_string(n + 50)}},
         206,
         "video/mp4",
         "bytes " + std::to_string(n - 2) + "-" + end,
         video.substr(n - 2)},
        {"/api/replays/1.mp4", {{"Range", "bytes=0-1,4-5"}}, 200, "video/mp4", "", video},
        {"/api/replays/1.mp4",
         {{"Range", "bytes=" + std::to_string(n) + "-"}},
         416,
         "application/json",
         "bytes */" + std::to_string(n),
         ""},
        {"/api/replays/1.mp4", {{"If-None-Match", tag}}, 304, "", "", ""},
        {"/api/replays/1.mp4", {{"If-None-Match", "\"other\""}}, 200, "video/mp4", "", video},
        {"/api/replays/2.mp4", {}, 404, "application/json", "", ""},
        {"/api/replays/1.webm", {}, 404, "application/json", "", ""},
    };
    for (const Case& k : cases) {
        const std::string what = std::string(k.path) + " " + (k.headers.empty() ? "" : k.headers.begin()->second);
        const auto r = c.Get(k.path, k.headers);
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(r->status, k.status) << what;
        EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << what;
        EXPECT_EQ(r->get_header_value("Content-Range"), k.content_range) << what;
        if (k.status != 404 && k.status != 416) {
            EXPECT_EQ(r->body, k.body) << what;
            EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=31536000, immutable") << what;
            EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes") << what;
        }
    }
    const std::string renders = stand_in.file("renders.txt");
    EXPECT_EQ(std::count(renders.begin(), renders.end(), '\n'), 2) << "one video and one poster:\n" << renders;
}

// Requests for a file being rendered wait for it, a few of them: the rest are told to come back, so
// that one client cannot hold every connection's thread with the same file.
TEST(BoardApi, AFewRequestsWaitForAFileBeingRenderedAndTheRestComeBack)
{
    constexpr int REQUESTS = 14;
    constexpr int WAITERS = 8;
    const MediaStandIn stand_in(3);
    BoardProcess board({"--replay-tool", stand_in.tool()});
    httplib::Client c = board.client();
    ASSERT_EQ(post(c, board_golden("golden_game.krp"))->status, 201);
    std::vector<std::future<int>> answers;
    for (int i = 0; i < REQUESTS; i++)
        answers.push_back(std::async(std::launch::async, [&board] {
            const auto r = board.client().Get("/api/replays/1.png");
            return r ? (r->status == 503 && r->get_header_value("Retry-After") == "10" ? 503 : r->status) : 0;
        }));
    std::vector<int> statuses;
    for (auto& a : answers)
        statuses.push_back(a.get());
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1 + WAITERS);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 503), REQUESTS - 1 - WAITERS);
    EXPECT_EQ(c.Get("/api/replays/1.png")->status, 200);
    const std::string renders = stand_in.file("renders.txt");
    EXPECT_EQ(std::count(renders.begin(), renders.end(), '\n'), 1) << renders;
}

// The files held by answers being written are bounded: while a client that reads nothing holds a
// large video, another request for it is told to come back, a small poster is still sent, and once
// that client is gone the video is sent again.
TEST(BoardApi, AnswersHoldingLargeFilesAreBounded)
{
    TempDir folder;
    const std::string tool = folder.path() + "/tool";
    std::ofstream(tool) << "#!/bin/sh\ncat > /dev/null\ncase \"$4\" in\n"
                        << "*.mp4) head -c 25165824 /dev/zero > \"$4\";;\n*) printf png > \"$4\";;\nesac\n";
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    BoardProcess board({"--replay-tool", tool, "--media-memory", "40"});
    httplib::Client c = board.client();
    ASSERT_EQ(post(c, board_golden("golden_game.krp"))->status, 201);
    ASSERT_EQ(c.Get("/api/replays/1.mp4")->body.size(), 25165824u) << board.log();
    {
        RawConnection stalled(board.port());
        ASSERT_TRUE(stalled.send("GET /api/replays/1.mp4 HTTP/1.1\r\nHost: x\r\n\r\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto refused = c.Get("/api/replays/1.mp4");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 503);
        EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
        EXPECT_EQ(c.Get("/api/replays/1.png")->body, "png");
    }
    int status = 0;
    for (int i = 0; i < 50 && status != 200; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = c.Get("/api/replays/1.mp4")->status;
    }
    EXPECT_EQ(status, 200);
}

// Every page of the site over HTTP: its status, its type, its policy, valid HTML to tidy; the feed is
// XML; names from replays are looked up exactly as stored.
TEST(BoardApi, TheSitesPagesAnswerAsTheyShould)
{
    const MediaStandIn stand_in;
    BoardProcess board({"--replay-tool", stand_in.tool(), "--public-url", "https://board.example/"});
    httplib::Client c = board.client();
    for (const char* golden : {"bot_climb_100.krp", "script_name.krp", "bot_rejump.krp"})
        ASSERT_EQ(post(c, board_golden(golden))->status, 201) << golden;
    struct Case {
        std::string path;
        int status;
        const char* type;
        const char* holds; // in the body
    };
    const Case cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<img class=\"poster\" src=\"/api/replays/1.png\""},
        {"/games/1", 200, "text/html; charset=utf-8", "content=\"https://board.example/api/replays/1.mp4\""},
        {"/games/3", 200, "text/html; charset=utf-8", "<dt>ReJump</dt><dd>on</dd>"},
        {"/games/2?x=1", 200, "text/html; charset=utf-8", "&lt;script&gt;alert(1)&lt;/script&gt;</a>"},
        {"/games/4", 404, "text/html; charset=utf-8", "There is no game 4 on the board."},
        {"/players/Gorvin", 200, "text/html; charset=utf-8", "<a href=\"/games/1\">"},
        {"/players/%3Cscript%3Ealert(1)%3C%2Fscript%3E", 200, "text/html; charset=utf-8", "<a href=\"/games/2\">"},
        {"/players/gorvin", 404, "text/html; charset=utf-8", "No games of this player"},
        {"/players/Gorvin%ff", 404, "text/html; charset=utf-8", "No games of this player"},
        {"/players/%00", 404, "text/html; charset=utf-8", "No games of this player"},
        {"/players/" + std::string(1000, 'a'), 404, "text/html; charset=utf-8", "No games of this player"},
        {"/players/" + std::string(8000, 'a'), 414, "application/json", "no page has so long a path"},
        {"/tables/score", 200, "text/html; charset=utf-8", "<tr id=\"g3\"><td class=\"num\">2</td>"},
        {"/tables/combo?page=1", 200, "text/html; charset=utf-8", "Best combos"},
        {"/tables/floor?page=2", 404, "text/html; charset=utf-8", "This list ends at page 1."},
        {"/tables/floor?page=0", 400, "text/html; charset=utf-8", "A page is a number from 1."},
        {"/tables/floor?page=1x", 400, "text/html; charset=utf-8", "A page is a number from 1."},
        {"/tables/names", 404, "text/html; charset=utf-8", "The tables are score, floor and combo."},
        {"/feed.atom", 200, "application/atom+xml",
         "<link rel=\"alternate\" type=\"text/html\" "
         "href=\"https://board.example/games/1\"/>"},
        {"/site.css", 200, "text/css", "background"},
    };
    TempDir folder;
    for (const Case& k : cases) {
        const auto r = c.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.path;
        EXPECT_NE(r->body.find(k.holds), std::string::npos) << k.path << "\n" << r->body;
        EXPECT_EQ(r->body.find("<script"), std::string::npos) << k.path;
        if (std::string(k.type).rfind("text/html", 0) != 0)
            continue;
        EXPECT_EQ(r->get_header_value("Content-Security-Policy"), SITE_CSP) << k.path;
        std::ofstream(folder.path() + "/page.html") << r->body;
        EXPECT_EQ(std::system(("tidy -q -e " + folder.path() + "/page.html").c_str()), 0) << k.path;
    }
    std::ofstream(folder.path() + "/feed.atom") << c.Get("/feed.atom")->body;
    const std::string parse = "python3 -c 'import sys, xml.etree.ElementTree as T; r = T.parse(sys.argv[1]).getroot();"
                              " sys.exit(len(r.findall(\"{http://www.w3.org/2005/Atom}entry\")) != 1)' " +
                              folder.path() + "/feed.atom";
    EXPECT_EQ(std::system(parse.c_str()), 0) << "one first place: the first game took all three";
}

// Link previews take the public address as given: one that is not a plain http(s) origin, or that
// would need escaping in a page, is refused at the start.
TEST(BoardApi, APublicAddressMustBeAPlainWebOrigin)
{
    TempDir folder;
    const char* refused[] = {"ftp://board.example",   "https://board.example/krestal",
                             "https://board example", "https://board.example\"><b>",
                             "board.example",         ""};
    for (const char* url : refused) {
        const std::string command = std::string("timeout 10 ") + KRESTAL_BOARD + " --port 0 --database " +
                                    folder.path() + "/board.db --public-url '" + url + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << url;
    }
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
    RawConnection stalled(board.port());
    ASSERT_TRUE(stalled.send(head));
    httplib::Client c = board.client();
    const auto start = std::chrono::steady_clock::now();
    const auto r = post(c, board_golden("bot_rejump.krp"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The stalled client is given up on and told so.
    const std::string answer = stalled.answer();
    EXPECT_EQ(status_of(answer), 408) << answer;
    EXPECT_TRUE(board.log_has("POST /api/replays: 408 the body came too slowly")) << board.log();
}

// A request whose body has no certain end is refused before anything is read and its connection
// closed: were it kept, the bytes after the head would be taken for the connection's next request.
TEST(BoardApi, ABodyWithoutOneCertainLengthIsRefusedAndItsConnectionClosed)
{
    BoardProcess board;
    struct Case {
        const char* framing;
        const char* reason;
    };
    const Case cases[] = {
        {"Content-Length: many", "a malformed Content-Length"},
        {"Content-Length: -1", "a malformed Content-Length"},
        {"Content-Length: +12", "a malformed Content-Length"},
        {"Content-Length: 0x10", "a malformed Content-Length"},
        {"Content-Length: 184467440737095516160", "a malformed Content-Length"}, // over 64 bits
        {"Content-Length: 12\r\nContent-Length: 600", "conflicting body lengths"},
        {"Content-Length: 12\r\nContent-Length: 12", "conflicting body lengths"},
        {"Content-Length: 12\r\nTransfer-Encoding: chunked", "conflicting body lengths"},
        {"Transfer-Encoding: gzip", "an unsupported Transfer-Encoding"},
    };
    for (const char* path : {"/api/replays", "/api/tables/score"})
        for (const Case& k : cases) {
            RawConnection raw(board.port());
            const std::string method = path[5] == 'r' ? "POST " : "GET ";
            ASSERT_TRUE(raw.send(method + path + " HTTP/1.1\r\nHost: x\r\n" + k.framing + "\r\n\r\n"));
            const std::string answer = raw.answer();
            EXPECT_EQ(status_of(answer), 400) << path << " " << k.framing << "\n" << answer;
            EXPECT_NE(answer.find(k.reason), std::string::npos) << k.framing << "\n" << answer;
            raw.send(NEXT_REQUEST);
            EXPECT_EQ(raw.answer(), "") << path << " " << k.framing << ": the connection was kept";
            EXPECT_EQ(board.client().Get("/api/tables/score")->status, 200) << k.framing;
        }
    EXPECT_TRUE(board.log_has("POST /api/replays: 400 conflicting body lengths")) << board.log();
}

// A chunked body is read only by the route that takes one, and only up to 1 MiB: the sender is cut
// off long before the 64 MiB it offers are through.
TEST(BoardApi, AnEndlessChunkedBodyIsCutOffUnread)
{
    BoardProcess board;
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    struct Case {
        const char* request;
        int status;
    };
    const Case cases[] = {
        {"POST /api/replays", 413},    {"POST /api/tables/score", 405}, {"PUT /api/replays", 405},
        {"PATCH /api/replays/1", 405}, {"DELETE /no/such/page", 404},
    };
    for (const Case& k : cases) {
        RawConnection raw(board.port());
        ASSERT_TRUE(raw.send(std::string(k.request) + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
        int sent = 0;
        while (sent < 1024 && raw.send(chunk))
            sent++;
        EXPECT_LT(sent, 1024) << k.request << ": the server read the whole body";
        const std::string answer = raw.answer();
        EXPECT_EQ(status_of(answer), k.status) << k.request << "\n" << answer;
    }
    EXPECT_EQ(body(board.client().Get("/api/tables/score"))["total"], 0);
    EXPECT_TRUE(board.log_has("POST /api/replays: 413 a replay file is at most 1 MiB")) << board.log();
}

TEST(BoardApi, EachPathTakesItsOwnMethods)
{
    BoardProcess board;
    httplib::Client c = board.client();
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* allow; // the Allow header of a 405
    };
    const Case cases[] = {
        {"GET", "/api/replays", 405, "POST"},
        {"PUT", "/api/replays", 405, "POST"},
        {"DELETE", "/api/replays", 405, "POST"},
        {"PATCH", "/api/replays", 405, "POST"},
        {"OPTIONS", "/api/replays", 405, "POST"},
        {"POST", "/api/tables/score", 405, "GET, HEAD"},
        {"PUT", "/api/tables/score", 405, "GET, HEAD"},
        {"DELETE", "/api/replays/1", 405, "GET, HEAD"},
        {"PATCH", "/api/replays/1.krp", 405, "GET, HEAD"},
        {"POST", "/api/replays/1.gif", 405, "GET, HEAD"},
        {"PUT", "/api/replays/1.gif", 405, "GET, HEAD"},
        {"POST", "/", 405, "GET, HEAD"},
        {"DELETE", "/", 405, "GET, HEAD"},
        {"PUT", "/api/tables", 404, ""},
        {"POST", "/api/replays/", 404, ""},
        {"DELETE", "/etc/passwd", 404, ""},
        {"HEAD", "/api/tables/score", 200, ""},
        {"HEAD", "/api/replays/1", 404, ""},
    };
    for (const Case& k : cases) {
        httplib::Request req;
        req.method = k.method;
        req.path = k.path;
        const auto r = c.send(req);
        ASSERT_TRUE(r) << k.method << " " << k.path;
        EXPECT_EQ(r->status, k.status) << k.method << " " << k.path << ": " << r->body;
        EXPECT_EQ(r->get_header_value("Allow"), k.allow) << k.method << " " << k.path;
    }
    EXPECT_TRUE(board.log_has("PUT /api/replays: 405")) << board.log();
    EXPECT_EQ(body(c.Get("/api/tables/score"))["total"], 0);
}

// The board answers clients directly: headers that claim another address change nothing.
TEST(BoardApi, AReaderOverItsRateIsToldToWaitWhateverAddressItClaims)
{
    constexpr double READ_RATE = 20; // reads a second: ten times the default rate of submissions
    BoardProcess board;
    httplib::Client c = board.client();
    int served = 0;
    auto r = c.Get("/api/tables/score");
    for (; r && r->status == 200 && served < 1000; r = c.Get("/api/tables/score"))
        served++;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_GE(served, 200) << "the burst of reads is 200";
    EXPECT_EQ(r->get_header_value("Retry-After"), "1");
    EXPECT_EQ(body(r)["reason"], "too many requests from this address");
    const httplib::Headers forged[] = {
        {{"X-Forwarded-For", "203.0.113.7"}}, {{"X-Forwarded-For", "203.0.113.8, 127.0.0.1"}},
        {{"X-Real-IP", "203.0.113.9"}},       {{"Forwarded", "for=203.0.113.10"}},
        {{"REMOTE_ADDR", "203.0.113.11"}},
    };
    // The bucket goes on refilling at the read rate while the forged requests go out, so a slow run
    // (under the sanitizers) may see a few of them served; a claimed address that counted as another
    // client would have every one of them served from a fresh burst.
    const auto since = std::chrono::steady_clock::now();
    int forged_served = 0, forged_sent = 0;
    for (int round = 0; round < 20; round++)
        for (const httplib::Headers& h : forged) {
            const auto again = c.Get("/api/tables/score", h);
            ASSERT_TRUE(again) << h.begin()->first;
            forged_sent++;
            forged_served += again->status == 200;
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    EXPECT_LE(forged_served, int(seconds * READ_RATE) + 1)
        << forged_served << " of " << forged_sent << " in " << seconds << " s";
    EXPECT_TRUE(board.log_has("refused 127.0.0.1 GET /api/tables/score: 429 too many requests")) << board.log();
}

// The series a monitoring system reads, each line as /metrics gives it.
std::vector<std::string> metric_lines(httplib::Client& c)
{
    const auto r = c.Get("/metrics");
    EXPECT_TRUE(r && r->status == 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    std::vector<std::string> lines;
    std::istringstream text(r ? r->body : "");
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// /healthz follows the database, /metrics counts what the board answered, and each request has its
// line in the log with its time but without its query.
TEST(BoardApi, HealthAndMetricsFollowWhatTheBoardDoes)
{
    BoardProcess board;
    httplib::Client c = board.client();
    const auto healthy = c.Get("/healthz");
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
    EXPECT_EQ(healthy->body, "ok\n");
    const Bytes cheat = board_altered("bot_climb_100.krp", [](Replay& r) { r.floor = 500; });
    for (const Bytes& file : {board_golden("golden_game.krp"), board_golden("golden_game.krp"), Bytes{'x'}, cheat})
        post(c, file);
    EXPECT_EQ(c.Get("/api/tables/score?limit=3&secret=x")->status, 200);
    const std::vector<std::string> lines = metric_lines(c);
    const char* const expected[] = {
        "# TYPE krestal_board_submissions_total counter",
        "krestal_board_submissions_total{outcome=\"accepted\"} 1",
        "krestal_board_submissions_total{outcome=\"duplicate\"} 1",
        "krestal_board_submissions_total{outcome=\"malformed\"} 1",
        "krestal_board_submissions_total{outcome=\"refused\"} 1",
        "krestal_board_submissions_total{outcome=\"busy\"} 0",
        "# TYPE krestal_board_verification_seconds histogram",
        "krestal_board_verification_seconds_bucket{le=\"+Inf\"} 4",
        "krestal_board_verification_seconds_count 4",
        "# TYPE krestal_board_queue_depth gauge",
        "krestal_board_queue_depth 0",
        "krestal_board_renders_total{result=\"rendered\"} 0",
        "krestal_board_database_errors_total 0",
    };
    for (const char* line : expected)
        EXPECT_TRUE(has_line(lines, line)) << line;
    // The buckets count the checks at or below each bound: they never fall.
    double below = 0;
    for (const std::string& line : lines)
        if (line.rfind("krestal_board_verification_seconds_bucket", 0) == 0) {
            const double count = std::stod(line.substr(line.rfind(' ') + 1));
            EXPECT_GE(count, below) << line;
            below = count;
        }
    EXPECT_TRUE(board.log_has("served 127.0.0.1 POST /api/replays: 201 ("));
    EXPECT_TRUE(board.log_has("served 127.0.0.1 GET /api/tables/score: 200 ("));
    EXPECT_EQ(board.log().find("secret"), std::string::npos) << board.log();

    board.sql("ALTER TABLE entries RENAME TO entries_away");
    const auto sick = c.Get("/healthz");
    ASSERT_TRUE(sick);
    EXPECT_EQ(sick->status, 503);
    EXPECT_TRUE(has_line(metric_lines(c), "krestal_board_database_errors_total 1"));
    board.sql("ALTER TABLE entries_away RENAME TO entries");
    EXPECT_EQ(c.Get("/healthz")->status, 200);
    EXPECT_TRUE(board.log_has("refused 127.0.0.1 GET /healthz: 503 the database does not answer")) << board.log();
}

// What krestal-board prints and its exit status when run with `arguments`.
std::pair<std::string, int> run_board(const std::string& arguments)
{
    FILE* out = popen((std::string(KRESTAL_BOARD) + " " + arguments + " 2>/dev/null").c_str(), "r");
    std::string text;
    char line[512];
    while (out != nullptr && std::fgets(line, sizeof line, out))
        text += line;
    const int status = out ? pclose(out) : -1;
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The board's games exported by the program into a folder and imported from there into another board
// (SQLite, from PostgreSQL when the board runs on it): once, then nothing more, and a damaged file
// refused with the exit status saying so.
TEST(BoardApi, GamesGoOutAndInThroughTheCommandLine)
{
    TempDir folder;
    const std::string out = folder.path() + "/out";
    const std::string other = "--database " + folder.path() + "/other.db";
    {
        BoardProcess board;
        httplib::Client c = board.client();
        for (const char* golden : {"golden_game.krp", "bot_rejump.krp"})
            ASSERT_EQ(post(c, board_golden(golden))->status, 201);
        EXPECT_EQ(run_board("--database '" + board.database() + "' --export " + out),
                  std::make_pair(std::string("exported 2 entries to ") + out + "\n", 0));
    }
    const std::pair<std::string, int> imports[] = {
        {"imported 2 entries from " + out + "; 0 were on the board already, 0 refused\n", 0},
        {"imported 0 entries from " + out + "; 2 were on the board already, 0 refused\n", 0},
    };
    for (const auto& expected : imports)
        EXPECT_EQ(run_board(other + " --import " + out), expected);
    Bytes damaged = board_golden("golden_game.krp");
    damaged[REPLAY_AT_NAME] ^= 0x20;
    std::ofstream(out + "/1.krp", std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    EXPECT_EQ(run_board("--database " + folder.path() + "/third.db --import " + out),
              std::make_pair("imported 1 entries from " + out + "; 0 were on the board already, 1 refused\n", 1));
}

// A client that waits to be told to send its body is told at once, and once.
TEST(BoardApi, AClientWaitingToSendItsBodyIsToldToGoOn)
{
    BoardProcess board;
    const Bytes file = board_golden("bot_climb_100.krp");
    RawConnection raw(board.port());
    ASSERT_TRUE(raw.send("POST /api/replays HTTP/1.1\r\nHost: x\r\nexpect: 100-continue\r\nContent-Length: " +
                         std::to_string(file.size()) + "\r\n\r\n"));
    EXPECT_EQ(raw.answer(), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(raw.send(std::string(file.begin(), file.end())));
    const std::string answer = raw.answer();
    EXPECT_EQ(status_of(answer), 201) << answer;
}

// CPU time the process has used, in clock ticks.
long cpu_ticks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream after(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 0; i < 11; i++)
        after >> field;
    after >> user >> system;
    return user + system;
}

// Out of file descriptors the board takes no more connections, without spinning on those waiting,
// says so once while it lasts, and serves again once connections are gone.
TEST(BoardApi, OutOfFileDescriptorsTheBoardWaitsAndServesAgain)
{
    BoardProcess board({}, {"/usr/bin/prlimit", "--nofile=64:64", "--"});
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 1; i <= 100; i++)
        flood.push_back(std::make_unique<RawConnection>(board.port(), ("127.0.1." + std::to_string(i)).c_str()));
    ASSERT_TRUE(board.log_has("out of file descriptors"));
    const long before = cpu_ticks(board.pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpu_ticks(board.pid()) - before, sysconf(_SC_CLK_TCK) / 2) << "the board spins while it waits";
    const std::string log = board.log();
    EXPECT_EQ(log.find("out of file descriptors", log.find("out of file descriptors") + 1), std::string::npos) << log;
    flood.clear();
    EXPECT_EQ(board.client().Get("/healthz")->status, 200);
}

// Connections are capped per address, while other addresses are still served, a kept-alive
// connection is closed after its hundredth request, and requests sent back to back are answered in turn.
TEST(BoardApi, ConnectionsAreCappedPerAddressAndInRequests)
{
    constexpr int KEEP_ALIVE_REQUESTS = 100;
    BoardProcess board({"--per-address", "3", "--rate", "1000", "--burst", "1000"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; i++)
        held.push_back(std::make_unique<RawConnection>(board.port()));
    RawConnection fourth(board.port());
    const std::string refused = fourth.answer();
    EXPECT_EQ(status_of(refused), 503) << refused;
    EXPECT_NE(refused.find("too many connections from this address"), std::string::npos) << refused;
    RawConnection other(board.port(), "127.0.0.2");
    ASSERT_TRUE(other.send(NEXT_REQUEST));
    EXPECT_EQ(status_of(other.answer()), 200);
    RawConnection kept(board.port(), "127.0.0.3");
    for (int i = 1; i <= KEEP_ALIVE_REQUESTS; i++) {
        ASSERT_TRUE(kept.send(NEXT_REQUEST)) << i;
        const std::string answer = kept.answer();
        ASSERT_EQ(status_of(answer), 200) << i << "\n" << answer;
        EXPECT_EQ(answer.find("Connection: close") != std::string::npos, i == KEEP_ALIVE_REQUESTS) << i;
    }
    kept.send(NEXT_REQUEST);
    EXPECT_EQ(kept.answer(), "");
    // Requests sent back to back without waiting are answered in turn.
    RawConnection pipelined(board.port(), "127.0.0.4");
    ASSERT_TRUE(pipelined.send(std::string(NEXT_REQUEST) + "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(pipelined.answer().find("\"table\":\"score\""), std::string::npos);
    const std::string second = pipelined.answer();
    EXPECT_EQ(second.substr(second.size() - 3), "ok\n") << second;
    EXPECT_TRUE(board.log_has("refused 127.0.0.1: 503 too many connections from this address")) << board.log();
}

// Behind a proxy the client is the one the proxy names: each has its own allowance, and the proxy's
// connections are not capped as one address's.
TEST(BoardApi, BehindAProxyEachClientHasItsOwnAllowance)
{
    BoardProcess board({"--proxy", "127.0.0.1", "--per-address", "1", "--rate", "1", "--burst", "2"});
    httplib::Client c = board.client();
    const Bytes junk = {'x'};
    const auto from = [&](const char* client) {
        const auto r = c.Post("/api/replays", {{"X-Real-IP", client}}, std::string(junk.begin(), junk.end()),
                              "application/octet-stream");
        return r ? r->status : 0;
    };
    struct Case {
        const char* client;
        int status;
    };
    const Case cases[] = {
        {"203.0.113.7", 400},
        {"203.0.113.7", 400},
        {"203.0.113.7", 429},
        {"2001:db8::1", 400},
        {"not an address", 400},
        {"not an address", 400},
        {"", 429}, // both the proxy's own
    };
    for (const Case& k : cases)
        EXPECT_EQ(from(k.client), k.status) << k.client;
    EXPECT_TRUE(board.log_has("refused 203.0.113.7 POST /api/replays: 429")) << board.log();
    RawConnection held(board.port());
    RawConnection second(board.port());
    ASSERT_TRUE(second.send(NEXT_REQUEST));
    EXPECT_EQ(status_of(second.answer()), 200);
}

// Clients released at one moment, round after round: of two copies of one game exactly one is taken
// and the other refused as a duplicate, while different games sent beside them are all taken.
TEST(BoardApi, SubmissionsSentAtOnceAreJudgedOnceEach)
{
    constexpr int ROUNDS = 12;
    constexpr int CLIENTS = 4; // the first two send the same game, the others one game each
    BoardProcess board({"--rate", "1000", "--burst", "1000"});
    unsigned seed = 7000;
    std::vector<Bytes> games;
    for (int i = 0; i < ROUNDS * (CLIENTS - 1); i++)
        games.push_back(board_finished_game(seed));
    for (int round = 0; round < ROUNDS; round++) {
        std::promise<void> start;
        const std::shared_future<void> go = start.get_future().share();
        std::vector<std::future<int>> answers;
        for (int i = 0; i < CLIENTS; i++) {
            const Bytes& game = games[size_t(round * (CLIENTS - 1) + std::max(0, i - 1))];
            answers.push_back(std::async(std::launch::async, [&board, &game, go] {
                httplib::Client c = board.client();
                go.wait();
                const auto r = post(c, game);
                return r ? r->status : 0;
            }));
        }
        start.set_value();
        std::vector<int> statuses;
        for (auto& a : answers)
            statuses.push_back(a.get());
        std::sort(statuses.begin(), statuses.begin() + 2);
        ASSERT_EQ(statuses, (std::vector<int>{201, 409, 201, 201})) << "round " << round;
    }
    EXPECT_EQ(body(board.client().Get("/api/tables/score"))["total"], ROUNDS * (CLIENTS - 1));
}

} // namespace
