// The HTTP side of the board: routes, limits, the worker pool, media rendered once and kept, the site.
#include "board/server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <string_view>
#include <strings.h>
#include <thread>

#include "board/answer.h"
#include "board/board_log.h"
#include "board/byte_range.h"
#include "board/feed.h"
#include "board/front.h"
#include "board/metrics.h"
#include "board/page.h"
#include "board/rate_limit.h"
#include "board/site.h"
#include "board/submission.h"
#include "board/work_pool.h"

namespace {

using httplib::Request;
using httplib::Response;

constexpr char JSON_TYPE[] = "application/json";
constexpr int BUSY_RETRY_SECONDS = 1;
// A check of a few minutes' game takes about a millisecond: a full queue is well under a second of work.
constexpr std::size_t QUEUE_PER_WORKER = 64;
constexpr int MEDIA_BUSY_RETRY_SECONDS = 10;
// Requests that wait for a file another request is rendering; each holds a connection's thread, so
// more are told to come back rather than let one client tie up every thread with the same file.
constexpr std::size_t MEDIA_WAITERS = 8;
constexpr int64_t TABLE_MAX_OFFSET = int64_t(1) << 31;
// No page has a longer path (a player's name is a few dozen bytes even percent-encoded). The routes
// are matched by std::regex, whose matching recurses once or more per character: a path of thousands
// of bytes could run a thread out of stack before any route refused it.
constexpr std::size_t PATH_MAX_BYTES = 1024;
constexpr char HTML_TYPE[] = "text/html; charset=utf-8";
// A file drawn once never changes: a client may keep it for a year without asking again.
constexpr char MEDIA_CACHE[] = "public, max-age=31536000, immutable";
constexpr char STYLE_CACHE[] = "public, max-age=86400";

thread_local std::string refusal_reason; // why this thread's current request was refused, for the log

void refuse(Response& res, int status, const std::string& reason)
{
    refusal_reason = reason;
    res.status = status;
    res.set_content(answer_text(answer_error(status, reason)), JSON_TYPE);
}

void refuse_later(Response& res, int status, const std::string& reason, int retry_after)
{
    refuse(res, status, reason);
    res.set_header("Retry-After", std::to_string(retry_after));
}

// A query parameter as a number within [low, high]; `fallback` when absent; false when malformed.
bool number_param(const Request& req, const char* name, int64_t low, int64_t high, int64_t fallback, int64_t& out)
{
    out = fallback;
    if (!req.has_param(name))
        return true;
    const std::string text = req.get_param_value(name);
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoll(text);
    return out >= low && out <= high;
}

// A page of the site as the answer; its Content-Security-Policy lets it take only the board's own
// stylesheet, pictures and videos, and run no script at all.
void html(Response& res, int status, const std::string& text)
{
    res.status = status;
    res.set_header("Content-Security-Policy", SITE_CSP);
    res.set_content(text, HTML_TYPE);
}

// A refused request for a page of the site, answered with a page saying why.
void refuse_page(Response& res, int status, const std::string& reason)
{
    refusal_reason = reason;
    html(res, status, site_message(status, reason));
}

// The id in the first capture of the route's pattern (at most 18 digits, so it fits).
int64_t id_param(const Request& req) { return std::stoll(req.matches[1].str()); }

// Up to 19 digits and nothing else: any such number fits in 64 bits.
bool plain_number(const std::string& text)
{
    return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Why the request's body has no one certain end, or null when it has: a Content-Length that is not a
// plain number, two lengths, or a length beside a Transfer-Encoding would leave in doubt where the
// connection's next request starts.
const char* framing_fault(const Request& req)
{
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    const std::size_t encodings = req.get_header_value_count("Transfer-Encoding");
    if (lengths + encodings > 1)
        return "conflicting body lengths";
    if (encodings == 1 && strcasecmp(req.get_header_value("Transfer-Encoding").c_str(), "chunked") != 0)
        return "an unsupported Transfer-Encoding";
    if (lengths == 1 && !plain_number(req.get_header_value("Content-Length")))
        return "a malformed Content-Length";
    return nullptr;
}

// True when the request announces a body of one byte or more.
bool carries_body(const Request& req)
{
    const bool length = req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0";
    return length || req.has_header("Transfer-Encoding");
}

// The library keeps a connection open after an answer that asks to close it, and would read the unread
// rest of a body as the connection's next request. An answer written whole by a provider that then
// reports a failure makes it drop the connection instead.
void close_after_answer(Response& res)
{
    if (res.body.empty() || res.content_provider_)
        return;
    auto text = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_content_provider(text->size(), type, [text](size_t offset, size_t length, httplib::DataSink& sink) {
        sink.write(text->data() + offset, length);
        return false;
    });
}

class Board {
public:
    Board(BoardDb& db, const BoardOptions& o, const MediaMaker& media_maker)
        : db_(db), options_(o), media_maker_(media_maker),
          pool_(workers(o), o.queue ? o.queue : QUEUE_PER_WORKER * workers(o)),
          submit_limit_(o.submit_rate, o.submit_burst), read_limit_(o.read_rate, o.read_burst)
    {
    }

    void route(httplib::Server& http)
    {
        http.set_pre_routing_handler([this](const Request& req, Response& res) { return admit(req, res); });
        for (const Route& r : ROUTES) {
            if (r.serve == nullptr)
                http.Post(r.pattern, [this](const Request& req, Response& res, const httplib::ContentReader& body) {
                    submit(req, res, body);
                });
            else
                http.Get(r.pattern,
                         [this, serve = r.serve](const Request& req, Response& res) { (this->*serve)(req, res); });
        }
        http.set_error_handler([](const Request&, Response& res) { fill_error(res); });
        // Just before the answer is written: a submission is counted before its client can see the
        // answer and ask for the metrics (the log line comes only after the answer went out).
        http.set_post_routing_handler([](const Request& req, Response& res) {
            if (req.method == "POST" && req.path == "/api/replays")
                metrics_count_submission(res.status);
            if (res.get_header_value("Connection") == "close")
                close_after_answer(res);
        });
        http.set_exception_handler([](const Request&, Response& res, std::exception_ptr e) { failed(res, e); });
        http.set_logger([](const Request& req, const Response& res) { log_request(req, res); });
    }

    std::size_t worker_count() const { return pool_.threads(); }

private:
    static std::size_t workers(const BoardOptions& o)
    {
        return o.workers ? o.workers : std::max(1u, std::thread::hardware_concurrency());
    }

    // Every request passes here before anything of its body is read: its framing, its address's
    // allowance and its method are checked. A connection whose request has a body is closed after the
    // answer unless a handler reads that body whole, and so is one whose request has no certain end.
    httplib::Server::HandlerResponse admit(const Request& req, Response& res)
    {
        const char* fault = framing_fault(req);
        if (fault != nullptr || carries_body(req))
            res.set_header("Connection", "close"); // lifted by a handler that reads the body whole
        if (fault != nullptr)
            refuse(res, 400, fault);
        else if (req.path.size() > PATH_MAX_BYTES)
            refuse(res, 414, "no page has so long a path");
        else if (within_allowance(req, res) && method_served(req, res))
            return httplib::Server::HandlerResponse::Unhandled;
        return httplib::Server::HandlerResponse::Handled;
    }

    // False with a 429 answer when the address has used up its allowance.
    bool within_allowance(const Request& req, Response& res)
    {
        const bool submitting = req.method == "POST";
        int retry = 0;
        if ((submitting ? submit_limit_ : read_limit_).take(req.remote_addr, seconds_now(), &retry))
            return true;
        refuse_later(res, 429,
                     submitting ? "too many submissions from this address" : "too many requests from this address",
                     retry);
        return false;
    }

    // False with a 404 answer for a path the board does not serve, or 405 with the methods it takes
    // there. HEAD is served wherever GET is.
    bool method_served(const Request& req, Response& res)
    {
        const std::string method = req.method == "HEAD" ? "GET" : req.method;
        std::string allowed;
        for (std::size_t i = 0; i < std::size(ROUTES); i++) {
            if (!std::regex_match(req.path, route_patterns_[i]))
                continue;
            if (method == ROUTES[i].method)
                return true;
            allowed += std::string(allowed.empty() ? "" : ", ") + (ROUTES[i].serve ? "GET, HEAD" : ROUTES[i].method);
        }
        if (allowed.empty()) {
            refuse(res, 404, "no such page");
            return false;
        }
        refuse(res, 405, req.path + " takes " + allowed);
        res.set_header("Allow", allowed);
        return false;
    }

    // The body, read within its size and time limits; false with the answer set when it is refused.
    bool read_body(const Request& req, Response& res, const httplib::ContentReader& reader, Bytes& body)
    {
        const std::string length = req.get_header_value("Content-Length"); // a plain number: see framing_fault
        if (length.size() > 9 || (!length.empty() && std::stoul(length) > SUBMISSION_MAX_BYTES)) {
            refuse(res, 413, "a replay file is at most 1 MiB");
            return false;
        }
        // The front has read the body already, within the request's deadline: a read fails only past it.
        bool too_large = false;
        const bool whole = reader([&](const char* data, size_t size) {
            too_large = body.size() + size > SUBMISSION_MAX_BYTES;
            if (too_large)
                return false;
            body.insert(body.end(), data, data + size);
            return true;
        });
        if (!whole) {
            refuse(res, too_large ? 413 : 408,
                   too_large ? "a replay file is at most 1 MiB" : "the body came too slowly");
            return false;
        }
        res.headers.erase("Connection");
        return true;
    }

    void submit(const Request& req, Response& res, const httplib::ContentReader& reader)
    {
        Bytes body;
        if (!read_body(req, res, reader, body))
            return;
        auto judged = std::make_shared<std::promise<Submission>>();
        std::future<Submission> answer = judged->get_future();
        const int64_t now = int64_t(std::time(nullptr));
        const bool queued = pool_.try_post([this, judged, body = std::move(body), now] {
            try {
                const double start = seconds_now();
                Submission s = submission_judge(db_, body, now);
                metrics_observe_verification(seconds_now() - start);
                judged->set_value(std::move(s));
            } catch (...) {
                judged->set_exception(std::current_exception());
            }
        });
        if (!queued)
            return refuse_later(res, 503, "every worker is busy; try again shortly", BUSY_RETRY_SECONDS);
        const Submission s = answer.get(); // the worker only plays and stores; this thread talks to the client
        if (s.status != 201)
            return refuse(res, s.status, s.reason);
        res.status = 201;
        res.set_header("Location", "/api/replays/" + std::to_string(s.entry.id));
        res.set_content(answer_text(answer_entry(s.entry)), JSON_TYPE);
    }

    void table(const Request& req, Response& res)
    {
        const BoardTableInfo* t = entry_table_named(req.matches[1].str());
        if (t == nullptr)
            return refuse(res, 404, "the tables are score, floor and combo");
        int64_t limit = 0;
        int64_t offset = 0;
        if (!number_param(req, "limit", 1, BOARD_TABLE_MAX_LIMIT, BOARD_TABLE_DEFAULT_LIMIT, limit) ||
            !number_param(req, "offset", 0, TABLE_MAX_OFFSET, 0, offset))
            return refuse(res, 400, "limit is 1 to 100 and offset a number from 0");
        const std::vector<BoardEntry> rows = db_.table(t->table, limit, offset);
        res.set_content(answer_text(answer_table(*t, rows, limit, offset, db_.count())), JSON_TYPE);
    }

    // The entry of the request's id; false with a 404 answer when there is none.
    bool find(const Request& req, Response& res, BoardEntry& e)
    {
        if (db_.find(id_param(req), e))
            return true;
        refuse(res, 404, "no entry " + req.matches[1].str());
        return false;
    }

    void entry(const Request& req, Response& res)
    {
        BoardEntry e;
        if (!find(req, res, e))
            return;
        submission_rank(db_, e);
        res.set_content(answer_text(answer_entry(e)), JSON_TYPE);
    }

    void file(const Request& req, Response& res)
    {
        Bytes bytes;
        if (!db_.file(id_param(req), bytes))
            return refuse(res, 404, "no entry " + req.matches[1].str());
        res.set_header("Content-Disposition", "attachment; filename=\"krestal-" + req.matches[1].str() + ".krp\"");
        res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
    }

    void media(const Request& req, Response& res)
    {
        const int64_t id = id_param(req);
        const MediaKindInfo& kind = *media_kind_named(req.matches[2].str()); // the pattern names only these
        auto bytes = std::make_shared<Bytes>();
        if (!db_.media(id, kind.name, *bytes) && !render_once(req, res, id, kind, *bytes))
            return;
        send_unchanging(req, res, bytes, kind.content_type);
    }

    // A file held by an answer while it is written, counted in media_held_ until the answer is gone.
    struct Held {
        Held(std::atomic<std::size_t>& c, std::shared_ptr<const Bytes> b) : count(c), bytes(std::move(b)) {}
        ~Held() { count -= bytes->size(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        std::atomic<std::size_t>& count;
        std::shared_ptr<const Bytes> bytes;
    };

    // The file as held by the answer, or null when the answers being written hold too much already (a
    // file is always let through alone, however large).
    std::shared_ptr<Held> hold(const std::shared_ptr<const Bytes>& bytes)
    {
        const std::size_t before = media_held_.fetch_add(bytes->size());
        if (before == 0 || before + bytes->size() <= options_.media_memory)
            return std::make_shared<Held>(media_held_, bytes);
        media_held_ -= bytes->size();
        return nullptr;
    }

    // A file that never changes once drawn: cached for long, tagged by its content, answered 304 when
    // the client holds it already, and one byte range of it 206 (a video is sought with them).
    void send_unchanging(const Request& req, Response& res, const std::shared_ptr<const Bytes>& bytes, const char* type)
    {
        const std::string_view whole(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        char tag[40];
        std::snprintf(tag, sizeof tag, "\"%zx-%zx\"", whole.size(), std::hash<std::string_view>()(whole));
        res.set_header("Cache-Control", MEDIA_CACHE);
        res.set_header("ETag", tag);
        res.set_header("Accept-Ranges", "bytes");
        const std::string client_has = req.get_header_value("If-None-Match");
        if (client_has == "*" || client_has.find(tag) != std::string::npos) {
            res.status = 304;
            return;
        }
        // The library would cut the range itself, but its Content-Range runs past the end of the file
        // when the range does, which a player seeking the video takes at its word: the range is cut here
        // and the library is left none to cut again. The request is ours alone while it is handled.
        const_cast<Request&>(req).ranges.clear();
        const ByteRange r = byte_range_parse(req.get_header_value("Range"), whole.size());
        if (r.answer != BYTE_RANGE_WHOLE)
            res.set_header("Content-Range", byte_range_header(r, whole.size()));
        if (r.answer == BYTE_RANGE_NONE)
            return refuse(res, 416, "the range lies past the end of the file");
        const std::shared_ptr<Held> held = hold(bytes);
        if (!held)
            return refuse_later(res, 503, "the board is sending many files; try again shortly", BUSY_RETRY_SECONDS);
        res.status = r.answer == BYTE_RANGE_PART ? 206 : 200;
        const std::string_view sent = r.answer == BYTE_RANGE_PART ? whole.substr(r.first, r.last - r.first + 1) : whole;
        // Written from the held file as the client takes it, without a copy of its own.
        res.set_content_provider(sent.size(), type,
                                 [held, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(sent.data() + offset, length);
                                 });
    }

    // Renders entry `id`'s file of `kind` and keeps it, unless another request is rendering it already
    // (then waits for that one); false with the answer set when there is no file to give.
    bool render_once(const Request& req, Response& res, int64_t id, const MediaKindInfo& kind, Bytes& out)
    {
        const std::pair<int64_t, int> job(id, kind.kind);
        std::unique_lock<std::mutex> lock(media_mutex_);
        const auto under_way = rendering_.find(job);
        if (under_way != rendering_.end() && under_way->second < MEDIA_WAITERS) {
            under_way->second++; // the entry goes when the render ends: nobody counts down
            media_done_.wait(lock, [&] { return rendering_.count(job) == 0; });
            lock.unlock();
            return db_.media(id, kind.name, out) ||
                   (refuse(res, 500, std::string("the ") + kind.what + " could not be rendered"), false);
        }
        if (under_way != rendering_.end() || renders_[kind.kind] >= kind.at_once) {
            metrics_count_render("busy");
            refuse_later(res, 503, std::string(kind.what) + "s are being rendered; try again shortly",
                         MEDIA_BUSY_RETRY_SECONDS);
            return false;
        }
        rendering_[job] = 0;
        renders_[kind.kind]++;
        lock.unlock();
        const bool made = render(req, res, id, kind, out);
        metrics_count_render(made ? "rendered" : "failed");
        lock.lock();
        rendering_.erase(job);
        renders_[kind.kind]--;
        media_done_.notify_all();
        return made;
    }

    bool render(const Request& req, Response& res, int64_t id, const MediaKindInfo& kind, Bytes& out)
    {
        Bytes file;
        std::string problem;
        if (!db_.file(id, file)) {
            refuse(res, 404, "no entry " + req.matches[1].str());
            return false;
        }
        if (!media_maker_ || !media_maker_(kind.kind, file, out, problem)) {
            refuse(res, 500,
                   std::string("the ") + kind.what +
                       " could not be rendered: " + (media_maker_ ? problem : "no renderer"));
            return false;
        }
        db_.store_media(id, kind.name, out);
        return true;
    }

    void home(const Request&, Response& res)
    {
        std::vector<BoardEntry> tables[BOARD_TABLE_COUNT];
        for (const BoardTableInfo& t : BOARD_TABLES)
            tables[t.table] = db_.table(t.table, BOARD_PAGE_ROWS, 0);
        html(res, 200, site_home(tables, db_.latest(SITE_LATEST_GAMES), db_.count()));
    }

    void game(const Request& req, Response& res)
    {
        BoardEntry e;
        Bytes file;
        if (!db_.find(id_param(req), e) || !db_.file(e.id, file))
            return refuse_page(res, 404, "There is no game " + req.matches[1].str() + " on the board.");
        submission_rank(db_, e);
        html(res, 200, site_game(e, site_rejump(file), options_.public_url));
    }

    // The page number asked for, within the pages there are; false with the page answered when it is
    // malformed (400) or past the last (404).
    static bool page_param(const Request& req, Response& res, int64_t rows, SitePager& pager)
    {
        pager.pages = std::max<int64_t>(1, (rows + SITE_PAGE_ROWS - 1) / SITE_PAGE_ROWS);
        if (!number_param(req, "page", 1, TABLE_MAX_OFFSET, 1, pager.page)) {
            refuse_page(res, 400, "A page is a number from 1.");
            return false;
        }
        if (pager.page > pager.pages) {
            refuse_page(res, 404, "This list ends at page " + std::to_string(pager.pages) + ".");
            return false;
        }
        return true;
    }

    void table_page(const Request& req, Response& res)
    {
        const BoardTableInfo* t = entry_table_named(req.matches[1].str());
        if (t == nullptr)
            return refuse_page(res, 404, "The tables are score, floor and combo.");
        SitePager pager{0, 0, std::string("/tables/") + t->name};
        if (!page_param(req, res, db_.count(), pager))
            return;
        const auto rows = db_.table(t->table, SITE_PAGE_ROWS, (pager.page - 1) * SITE_PAGE_ROWS);
        html(res, 200, site_table(*t, rows, pager));
    }

    void player(const Request& req, Response& res)
    {
        const std::string name = req.matches[1].str(); // percent-decoded by the library
        const int64_t games = site_name_possible(name) ? db_.player_count(name) : 0;
        if (games == 0)
            return refuse_page(res, 404, "No games of this player are on the board.");
        SitePager pager{0, 0, site_player_path(name)};
        if (!page_param(req, res, games, pager))
            return;
        std::vector<BoardEntry> rows = db_.player(name, SITE_PAGE_ROWS, (pager.page - 1) * SITE_PAGE_ROWS);
        for (BoardEntry& e : rows)
            submission_rank(db_, e);
        html(res, 200, site_player(name, rows, pager));
    }

    void feed(const Request&, Response& res)
    {
        res.set_content(feed_atom(db_.firsts(FEED_ENTRIES), options_.public_url), "application/atom+xml");
    }

    void style(const Request&, Response& res)
    {
        res.set_header("Cache-Control", STYLE_CACHE);
        res.set_content(SITE_STYLE, "text/css");
    }

    // 200 while the database answers, 503 when it does not.
    void health(const Request&, Response& res)
    {
        try {
            db_.count();
        } catch (const std::exception& e) {
            metrics_count_database_error();
            board_log("health check: the database does not answer: %s", e.what());
            return refuse(res, 503, "the database does not answer");
        }
        res.set_content("ok\n", "text/plain; charset=utf-8");
    }

    void metrics(const Request&, Response& res)
    {
        res.set_content(metrics_text({pool_.waiting(), front_connections()}), METRICS_CONTENT_TYPE);
    }

    // What the board serves: GET routes with their handler, and the one POST route (no handler here:
    // it reads its body as it comes).
    struct Route {
        const char* method;
        const char* pattern;
        void (Board::*serve)(const Request&, Response&);
    };
    static constexpr Route ROUTES[] = {
        {"POST", "/api/replays", nullptr},
        {"GET", "/api/tables/([a-z]+)", &Board::table},
        {"GET", R"(/api/replays/(\d{1,18}))", &Board::entry},
        {"GET", R"(/api/replays/(\d{1,18})\.krp)", &Board::file},
        {"GET", R"(/api/replays/(\d{1,18})\.(gif|mp4|png))", &Board::media},
        {"GET", "/", &Board::home},
        {"GET", R"(/games/(\d{1,18}))", &Board::game},
        {"GET", "/players/(.+)", &Board::player},
        {"GET", "/tables/([a-z]+)", &Board::table_page},
        {"GET", "/feed.atom", &Board::feed},
        {"GET", "/site.css", &Board::style},
        {"GET", "/healthz", &Board::health},
        {"GET", "/metrics", &Board::metrics},
    };

    static void fill_error(Response& res)
    {
        if (res.body.empty())
            refuse(res, res.status, res.status == 404 ? "no such page" : "the request was refused");
    }

    static void failed(Response& res, std::exception_ptr e)
    {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        metrics_count_database_error(); // the handlers throw for the database alone
        board_log("error: %s", what.c_str());
        refuse(res, 500, "the server failed to answer");
    }

    // One line for each request: its address, method and path (never its query or body), the status,
    // the reason of a refusal, and the milliseconds from its first byte to its answer.
    static void log_request(const Request& req, const Response& res)
    {
        const double ms = front_request_seconds() * 1000;
        const std::string reason = res.status < 400         ? ""
                                   : refusal_reason.empty() ? " malformed request"
                                                            : " " + refusal_reason;
        board_log("%s %s %s %s: %d%s (%.1f ms)", res.status < 400 ? "served" : "refused", req.remote_addr.c_str(),
                  printable(req.method).c_str(), printable(req.path).c_str(), res.status, reason.c_str(), ms);
        refusal_reason.clear();
    }

    // What the client sent, cut short and with control characters shown as '?', so that a decoded
    // path cannot break or forge a line of the log.
    static std::string printable(const std::string& text)
    {
        std::string shown = text.substr(0, 200);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        return shown;
    }

    const std::vector<std::regex> route_patterns_ = [] {
        std::vector<std::regex> patterns;
        for (const Route& r : ROUTES)
            patterns.emplace_back(r.pattern);
        return patterns;
    }();
    BoardDb& db_;
    const BoardOptions& options_;
    const MediaMaker& media_maker_;
    WorkPool pool_;
    RateLimit submit_limit_;
    RateLimit read_limit_;
    std::atomic<std::size_t> media_held_{0}; // bytes of media files held by answers being written
    std::mutex media_mutex_;
    std::condition_variable media_done_;
    std::map<std::pair<int64_t, int>, std::size_t> rendering_; // (entry, kind) under way: requests waiting
    std::size_t renders_[MEDIA_KIND_COUNT] = {};               // renders under way of each kind
};

// The front reads every request whole before a thread answers it; the library's own time-outs do not
// come into it.
FrontOptions front_options(const BoardOptions& o)
{
    FrontOptions f;
    f.threads = o.connections;
    f.max_connections = o.max_connections;
    f.per_address = o.per_address;
    f.proxy = o.proxy;
    f.request_seconds = o.request_seconds;
    f.idle_seconds = o.idle_seconds;
    f.keep_alive_requests = o.keep_alive_requests;
    f.max_body = SUBMISSION_MAX_BYTES;
    return f;
}

} // namespace

int board_serve(BoardDb& db, const BoardOptions& options, const MediaMaker& media_maker,
                const std::function<void(int port)>& on_listening)
{
    FrontServer http;
    http.set_payload_max_length(SUBMISSION_MAX_BYTES);
    http.set_keep_alive_max_count(options.keep_alive_requests); // said in each answer's Keep-Alive
    http.set_keep_alive_timeout(options.idle_seconds);
    Board board(db, options, media_maker);
    board.route(http);
    int port = options.port;
    std::string error;
    const int listening = front_listen(options.host, port, error);
    if (listening < 0) {
        board_log("cannot listen on %s:%d: %s", options.host.c_str(), options.port, error.c_str());
        return 1;
    }
    board_log("listening on http://%s:%d with %zu workers", options.host.c_str(), port, board.worker_count());
    on_listening(port);
    front_serve(http, listening, front_options(options));
    return 0;
}

void board_stop() { front_stop(); }
