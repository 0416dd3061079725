// krestal-board: the leaderboard server. Every submitted replay is played again before it counts.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "board/archive.h"
#include "board/board_log.h"
#include "board/db.h"
#include "board/media.h"
#include "board/server.h"

namespace {

// Printed to stdout for a lone --help or -h, and to stderr, with exit status 2, for any command
// line parse_args refuses.
constexpr char USAGE[] =
    "usage: krestal-board [--port N] [--database PATH-OR-URL] [--host ADDRESS] [--workers N]\n"
    "                     [--queue N] [--rate N] [--burst N] [--per-address N] [--max-connections N]\n"
    "                     [--proxy ADDRESS] [--replay-tool PATH] [--game FOLDER]\n"
    "                     [--public-url URL] [--media-memory MIB]\n"
    "       krestal-board --export FOLDER | --import FOLDER [--database PATH-OR-URL]\n"
    "  --port N          port to listen on (default 8470; 0 picks a free one)\n"
    "  --database WHERE  an SQLite file (default krestal-board.db) or a PostgreSQL connection\n"
    "                    string (postgresql://user@host/dbname); keep passwords in ~/.pgpass\n"
    "  --host ADDRESS    address to listen on (default 127.0.0.1)\n"
    "  --workers N       threads judging submissions (default: one per core)\n"
    "  --queue N         submissions waiting for a worker before the board answers 503\n"
    "                    (default: 64 per worker)\n"
    "  --rate N          submissions per second and client address (default 2); reads: ten times\n"
    "                    as many, at least 20\n"
    "  --burst N         submissions a client address may send at once (default 30)\n"
    "  --per-address N   open connections from one client address (default 32)\n"
    "  --proxy ADDRESS   the address of a reverse proxy in front of the board: its connections are\n"
    "                    not capped per address, and each of its requests counts for the client\n"
    "                    its X-Real-IP header names (the proxy must set that header)\n"
    "  --max-connections N\n"
    "                    open connections in all (default 4096)\n"
    "  --replay-tool PATH\n"
    "                    the krestal-replay that draws the GIFs, videos and posters (default: the\n"
    "                    one beside this program, else the one in the game folder beside it)\n"
    "  --game FOLDER     the game folder whose data draws them (default: the one the replay\n"
    "                    tool finds, as the game does)\n"
    "  --public-url URL  the site's address as its visitors reach it (https://board.example), for\n"
    "                    the absolute links of link previews and the feed (default: relative links)\n"
    "  --media-memory MIB\n"
    "                    MiB of GIFs, videos and posters the answers being sent may hold at once;\n"
    "                    more requests are answered 503 (default 512)\n"
    "  --export FOLDER   write every entry's replay file (ID.krp) and the list of the entries\n"
    "                    (entries.json) into FOLDER, then stop\n"
    "  --import FOLDER   judge every replay an export wrote again and store those that hold, with\n"
    "                    the time they were first accepted; report those refused; then stop\n";

// Starts from BoardOptions' own defaults; parse_option overwrites only the fields named on the
// command line.
struct Args {
    BoardOptions options;
    std::string database = "krestal-board.db";
    MediaTool media_tool;    // an empty path: the one beside this program
    std::string export_to;   // not empty: export into this folder instead of serving
    std::string import_from; // not empty: import from this folder instead of serving
};

// A whole non-negative number no larger than `max`; false otherwise.
bool parse_count(const char* text, long max, long& out)
{
    char* end = nullptr;
    // strtol sets errno only on failure, so it is cleared first; an out-of-range number then shows
    // as ERANGE.
    errno = 0;
    out = std::strtol(text, &end, 10);
    // "12" gives true with 12; "12x" fails on *end, "" fails because end == text, and "-1" or
    // anything over max fails the range test.
    return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= max;
}

// An http or https address with no character that would need escaping in a page; the '/' at its end
// is dropped, so that paths can be added.
bool public_url(std::string& url)
{
    // rfind with position 0 is a prefix test.
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || std::strchr("\"'<>\\`", c) != nullptr)
            return false;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return scheme && url.find('/', url.find("//") + 2) == std::string::npos;
}

bool parse_option(const char* name, const char* value, Args& a)
{
    long n = 0;
    const std::string o = name;
    // Options that take text are picked here; every other name must carry a number.
    std::string* const text = o == "--database"      ? &a.database
                              : o == "--host"        ? &a.options.host
                              : o == "--replay-tool" ? &a.media_tool.path
                              : o == "--game"        ? &a.media_tool.game_dir
                              : o == "--public-url"  ? &a.options.public_url
                              : o == "--export"      ? &a.export_to
                              : o == "--import"      ? &a.import_from
                              : o == "--proxy"       ? &a.options.proxy
                                                     : nullptr;
    if (text != nullptr) {
        *text = value;
        // An empty value is refused for each text option, and --public-url must also pass
        // public_url, which may already have shortened it.
        return *value != '\0' && (text != &a.options.public_url || public_url(*text));
    }
    // --port is capped at 65535 and every other count at 1000000; an unknown name also arrives
    // here and fails in the last else.
    if (!parse_count(value, o == "--port" ? 65535 : 1000000, n))
        return false;
    if (o == "--port")
        a.options.port = int(n);
    else if (o == "--workers")
        a.options.workers = std::size_t(n);
    else if (o == "--queue")
        a.options.queue = std::size_t(n);
    else if (o == "--rate" && n > 0)
        a.options.submit_rate = double(n);
    else if (o == "--burst" && n > 0)
        a.options.submit_burst = double(n);
    else if (o == "--media-memory")
        a.options.media_memory = std::size_t(n) << 20;
    else if (o == "--per-address" && n > 0)
        a.options.per_address = std::size_t(n);
    else if (o == "--max-connections" && n > 0)
        a.options.max_connections = std::size_t(n);
    else
        return false;
    return true;
}

// Reading is cheaper than judging: an address may read ten times as often as it may submit.
bool parse_args(int argc, char** argv, Args& a)
{
    // Arguments are read as name/value pairs, so a name with no value after it, or any lone word,
    // refuses the whole line.
    for (int i = 1; i < argc; i += 2)
        if (i + 1 >= argc || !parse_option(argv[i], argv[i + 1], a))
            return false;
    // std::max keeps read_rate's own value when it is already larger; --rate 5 raises it to at
    // least 50.
    a.options.read_rate = std::max(a.options.read_rate, 10 * a.options.submit_rate);
    a.options.read_burst = std::max(a.options.read_burst, 10 * a.options.submit_burst);
    return true;
}

// The connection string as it may be logged: a password in it is masked.
std::string shown_database(const std::string& where)
{
    if (!db_is_postgres(where))
        return "SQLite " + where;
    const std::size_t scheme = where.find("://");
    const std::size_t at = where.find('@');
    // The colon looked for is the first one after "://", which separates user and password only
    // when it comes before '@'.
    const std::size_t colon = scheme == std::string::npos ? std::string::npos : where.find(':', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at)
        return "PostgreSQL " + where.substr(0, colon + 1) + "***" + where.substr(at);
    return where.find("password") == std::string::npos ? "PostgreSQL " + where : "PostgreSQL (connection string)";
}

// The replay tool as asked for or found; said in the log, with a warning when it cannot be run.
MediaTool settle_media_tool(MediaTool tool)
{
    // An empty path means the tool beside this program, as media_find_tool finds it.
    if (tool.path.empty())
        tool.path = media_find_tool(media_program_dir());
    // Only a warning: the server still starts, and the media requests fail until the tool can be
    // run.
    if (access(tool.path.c_str(), X_OK) != 0)
        board_log("the replay tool %s cannot be run (%s): every GIF, video and poster will fail until it can; "
                  "--replay-tool names another",
                  tool.path.c_str(), std::strerror(errno));
    else
        board_log("GIFs, videos and posters are drawn by %s%s%s", tool.path.c_str(),
                  tool.game_dir.empty() ? "" : " with the game folder ", tool.game_dir.c_str());
    return tool;
}

// Exports or imports as asked, says how it went, and gives the exit status: 1 when it failed or
// refused a game.
int move_games(BoardDb& db, const Args& a)
{
    const bool out = !a.export_to.empty();
    // Export and import are never both run; a non-empty export folder takes the export path.
    const ArchiveReport r = out ? archive_export(db, a.export_to) : archive_import(db, a.import_from);
    for (const std::string& refusal : r.refusals)
        board_log("refused %s", refusal.c_str());
    if (!r.error.empty())
        board_log("%s failed: %s", out ? "export" : "import", r.error.c_str());
    if (out)
        std::printf("exported %zu entries to %s\n", r.stored, a.export_to.c_str());
    else
        std::printf("imported %zu entries from %s; %zu were on the board already, %zu refused\n", r.stored,
                    a.import_from.c_str(), r.present, r.refusals.size());
    // Status 1 whenever any replay was refused, even when others were stored.
    return r.error.empty() && r.refusals.empty() ? 0 : 1;
}

// Every connection holds a file descriptor: the soft limit (often 1024) is raised to the hard one.
void raise_file_limit()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        // A failure here is ignored; the server runs with the soft limit it had.
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// SIGINT and SIGTERM stop the server; they are taken by one thread, so no other thread is interrupted.
std::thread stop_on_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Blocked in the main thread before any worker exists, because threads created later inherit
    // this mask and so leave the two signals to sigwait.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A write to a connection the client has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    return std::thread([set] {
        int sig = 0;
        sigwait(&set, &sig);
        board_log("stopping on signal %d", sig);
        board_stop();
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Only a lone --help or -h prints the usage with status 0; --help with other arguments is
    // refused by parse_args.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return std::fputs(USAGE, stdout), 0;
    Args a;
    if (!parse_args(argc, argv, a)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string error;
    std::unique_ptr<BoardDb> db = db_open(a.database, error);
    if (!db) {
        board_log("cannot open the database: %s", error.c_str());
        return 1;
    }
    board_log("database: %s, %lld entries", shown_database(a.database).c_str(), (long long)db->count());
    // Export and import work on the database alone and stop before any media tool, file limit or
    // signal thread is set up.
    if (!a.export_to.empty() || !a.import_from.empty())
        return move_games(*db, a);
    const MediaMaker media = media_maker(settle_media_tool(a.media_tool));
    raise_file_limit();
    // Must come before board_serve starts its threads, so that they inherit the blocked mask.
    std::thread signals = stop_on_signals();
    const int rc = board_serve(*db, a.options, media, [&a](int port) {
        std::printf("krestal-board listening on http://%s:%d/\n", a.options.host.c_str(), port);
        // stdout is fully buffered when it is not a terminal; flushing lets a script reading the
        // pipe see the line at once.
        std::fflush(stdout);
    });
    // The signal thread may still be waiting in sigwait when serving ends another way; a joinable
    // std::thread destroyed at return would call std::terminate, so it is detached.
    signals.detach();
    return rc;
}
