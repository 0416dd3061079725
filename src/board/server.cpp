// The HTTP side of the board: routes, limits, the worker pool, GIFs rendered once and kept.
#include "board/server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <iterator>
#include <mutex>
#include <regex>
#include <set>
#include <strings.h>
#include <thread>

#include "board/answer.h"
#include "board/board_log.h"
#include "board/front.h"
#include "board/metrics.h"
#include "board/page.h"
#include "board/rate_limit.h"
#include "board/submission.h"
#include "board/work_pool.h"

namespace {

using httplib::Request;
using httplib::Response;

constexpr char JSON_TYPE[] = "application/json";
constexpr int BUSY_RETRY_SECONDS = 1;
// A check of a few minutes' game takes about a millisecond: a full queue is well under a second of work.
constexpr std::size_t QUEUE_PER_WORKER = 64;
constexpr int GIF_BUSY_RETRY_SECONDS = 10;
constexpr int64_t TABLE_MAX_OFFSET = int64_t(1) << 31;

thread_local std::string refusal_reason; // why this thread's current request was refused, for the log

double seconds_now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    Board(BoardDb& db, const BoardOptions& o, const GifMaker& gif_maker)
        : db_(db), options_(o), gif_maker_(gif_maker),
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
        http.set_post_routing_handler([](const Request&, Response& res) {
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
        const double deadline = seconds_now() + options_.request_seconds;
        bool too_large = false;
        const bool whole = reader([&](const char* data, size_t size) {
            too_large = body.size() + size > SUBMISSION_MAX_BYTES;
            if (too_large || seconds_now() > deadline)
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

    void gif(const Request& req, Response& res)
    {
        const int64_t id = id_param(req);
        Bytes bytes;
        if (!db_.gif(id, bytes) && !render_once(req, res, id, bytes))
            return;
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(std::string(bytes.begin(), bytes.end()), "image/gif");
    }

    // Renders entry `id`'s GIF and keeps it, unless another request is rendering it already (then
    // waits for that one); false with the answer set when there is no GIF to give.
    bool render_once(const Request& req, Response& res, int64_t id, Bytes& gif)
    {
        std::unique_lock<std::mutex> lock(gif_mutex_);
        if (gif_rendering_.count(id)) {
            gif_done_.wait(lock, [&] { return gif_rendering_.count(id) == 0; });
            lock.unlock();
            return db_.gif(id, gif) || (refuse(res, 500, "the GIF could not be rendered"), false);
        }
        if (gif_rendering_.size() >= options_.gif_renders) {
            metrics_count_render("busy");
            refuse_later(res, 503, "GIFs are being rendered; try again shortly", GIF_BUSY_RETRY_SECONDS);
            return false;
        }
        gif_rendering_.insert(id);
        lock.unlock();
        const bool made = render(req, res, id, gif);
        metrics_count_render(made ? "rendered" : "failed");
        lock.lock();
        gif_rendering_.erase(id);
        gif_done_.notify_all();
        return made;
    }

    bool render(const Request& req, Response& res, int64_t id, Bytes& gif)
    {
        Bytes file;
        std::string problem;
        if (!db_.file(id, file)) {
            refuse(res, 404, "no entry " + req.matches[1].str());
            return false;
        }
        if (!gif_maker_ || !gif_maker_(file, gif, problem)) {
            refuse(res, 500, "the GIF could not be rendered: " + (gif_maker_ ? problem : "no renderer"));
            return false;
        }
        db_.store_gif(id, gif);
        return true;
    }

    void page(const Request&, Response& res)
    {
        std::vector<BoardEntry> tables[BOARD_TABLE_COUNT];
        for (const BoardTableInfo& t : BOARD_TABLES)
            tables[t.table] = db_.table(t.table, BOARD_PAGE_ROWS, 0);
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'");
        res.set_content(page_html(tables, db_.count()), "text/html; charset=utf-8");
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
        {"GET", R"(/api/replays/(\d{1,18})\.gif)", &Board::gif},
        {"GET", "/", &Board::page},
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
        if (req.method == "POST" && req.path == "/api/replays")
            metrics_count_submission(res.status);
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
    const GifMaker& gif_maker_;
    WorkPool pool_;
    RateLimit submit_limit_;
    RateLimit read_limit_;
    std::mutex gif_mutex_;
    std::condition_variable gif_done_;
    std::set<int64_t> gif_rendering_;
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

int board_serve(BoardDb& db, const BoardOptions& options, const GifMaker& gif_maker,
                const std::function<void(int port)>& on_listening)
{
    FrontServer http;
    http.set_payload_max_length(SUBMISSION_MAX_BYTES);
    http.set_keep_alive_max_count(options.keep_alive_requests); // said in each answer's Keep-Alive
    http.set_keep_alive_timeout(options.idle_seconds);
    Board board(db, options, gif_maker);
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
