// The leaderboard's client: one exchange at a time on a worker thread, every answer capped in size
// and time.
#include "online/board_client.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "online/socket_meter.h"
#include "persist/ini_file.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char SYSTEM_CERTIFICATES[] = "/etc/ssl/certs";

// "scheme://host[:port]" and the path after it without its last '/', or false.
bool split_url(const std::string& url, std::string* base, std::string* prefix)
{
    if (!ini_url_valid(url))
        return false;
    const std::size_t host = url.find("://") + 3;
    const std::size_t slash = url.find('/', host);
    *base = url.substr(0, slash);
    *prefix = slash == std::string::npos ? "" : url.substr(slash);
    while (!prefix->empty() && prefix->back() == '/')
        prefix->pop_back();
    return true;
}

// A Content-Length over `max` (or not a plain number) announces an answer that is never read.
bool announced_too_large(const std::string& length, std::size_t max)
{
    if (length.empty())
        return false;
    if (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos)
        return true;
    return std::stoull(length) > max;
}

void configure(httplib::Client& client, const BoardServer& server)
{
    client.set_connection_timeout(BOARD_CONNECT_SECONDS, 0);
    client.set_read_timeout(BOARD_READ_SECONDS, 0);
    client.set_write_timeout(BOARD_READ_SECONDS, 0);
    client.set_keep_alive(false);
    client.set_follow_location(false);
    client.enable_server_certificate_verification(true);
    if (server.ca_file.empty())
        client.set_ca_cert_path("", SYSTEM_CERTIFICATES);
    else
        client.set_ca_cert_path(server.ca_file);
}

// Ends an exchange still running BOARD_WHOLE_SECONDS after it began, however the board sends (a
// trickle of header lines, each within the read time-out, included), or once its connection has
// brought in more than `budget` bytes (a flood of header lines, which the library would keep every one
// of): the client is stopped from a thread of its own, which closes its connection.
class Watchdog {
public:
    Watchdog(httplib::Client& client, uint64_t budget)
        : thread_([this, &client, budget] {
              const Clock::time_point deadline = Clock::now() + std::chrono::seconds(BOARD_WHOLE_SECONDS);
              std::unique_lock<std::mutex> lock(mutex_);
              while (!done_ && !passed_ && !flooded_) {
                  over_.wait_for(lock, LOOK_EVERY);
                  passed_ = !done_ && Clock::now() > deadline;
                  flooded_ = !done_ && socket_meter_received(socket.load()) > budget;
              }
              if (passed_ || flooded_)
                  client.stop();
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        over_.notify_all();
        thread_.join();
    }
    bool passed() { return look(passed_); }
    bool flooded() { return look(flooded_); }
    std::atomic<int> socket{-1}; // the client's connection, once it has one

private:
    // At loopback speed a flood brings about a megabyte between two looks.
    static constexpr std::chrono::milliseconds LOOK_EVERY{1};
    bool look(const bool& flag)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return flag;
    }
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    bool passed_ = false;
    bool flooded_ = false;
    std::thread thread_; // last: starts once the members above are made
};

// Bytes an answer of `max_bytes` may bring with its status line and headers.
constexpr uint64_t HEADER_ALLOWANCE = 64 * 1024;

} // namespace

BoardReply board_client_exchange(const BoardServer& server, const BoardRequest& request)
{
    BoardReply reply{request.tag, 0, "", "", "not reachable"};
    std::string base, prefix;
    if (!split_url(server.url, &base, &prefix))
        return reply;
    httplib::Client client(base);
    if (!client.is_valid())
        return reply;
    configure(client, server);
    httplib::Request req;
    req.method = request.method;
    req.path = prefix + request.path;
    req.body = request.body;
    req.set_header("Accept-Encoding", "identity");
    if (!request.body.empty())
        req.set_header("Content-Type", "application/octet-stream");
    bool too_large = false, too_slow = false;
    Watchdog watchdog(client, request.max_bytes + HEADER_ALLOWANCE);
    client.set_socket_options([&watchdog](socket_t sock) { watchdog.socket = sock; });
    req.response_handler = [&](const httplib::Response& res) {
        too_large = announced_too_large(res.get_header_value("Content-Length"), request.max_bytes);
        return !too_large;
    };
    req.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
        too_large = reply.body.size() + size > request.max_bytes;
        too_slow = watchdog.passed();
        if (too_large || too_slow)
            return false;
        reply.body.append(data, size);
        return true;
    };
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    if (client.send(req, res, error)) {
        reply.status = res.status;
        reply.retry_after = res.get_header_value("Retry-After");
        reply.problem.clear();
        return reply;
    }
    reply.body.clear();
    too_slow = too_slow || watchdog.passed();
    too_large = too_large || watchdog.flooded();
    reply.problem = too_large ? "answer too large" : too_slow ? "answer too slow" : "not reachable";
    return reply;
}

struct BoardWorker {
    BoardServer server;
    std::mutex mutex;
    std::condition_variable wake; // a request queued, the worker finished, or stopping
    std::deque<BoardRequest> queue;
    std::deque<BoardReply> replies;
    bool busy = false; // a request is under way
    bool stopping = false;
    bool finished = false;
};

namespace {

// Seconds a busy answer asks to wait, or -1 when it is not one to wait for.
int busy_wait(const BoardReply& r)
{
    if (r.status != 429 && r.status != 503)
        return -1;
    const std::string& t = r.retry_after;
    if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int seconds = std::stoi(t);
    return seconds <= BOARD_BUSY_LONGEST_WAIT ? std::max(seconds, 1) : -1;
}

// One request, asked again while the board is busy and says for how long, within the bounds above.
BoardReply exchange_patiently(BoardWorker& w, const BoardRequest& request)
{
    for (int attempt = 0;; attempt++) {
        BoardReply reply = board_client_exchange(w.server, request);
        const int wait = busy_wait(reply);
        if (wait < 0 || attempt == BOARD_BUSY_RETRIES)
            return reply;
        std::unique_lock<std::mutex> lock(w.mutex);
        if (w.wake.wait_for(lock, std::chrono::seconds(wait), [&w] { return w.stopping; }))
            return reply;
    }
}

void work(std::shared_ptr<BoardWorker> w)
{
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        w->wake.wait(lock, [&w] { return w->stopping || !w->queue.empty(); });
        if (w->stopping)
            break;
        const BoardRequest request = w->queue.front();
        w->queue.pop_front();
        w->busy = true;
        lock.unlock();
        BoardReply reply = exchange_patiently(*w, request);
        lock.lock();
        w->busy = false;
        w->replies.push_back(std::move(reply));
    }
    w->finished = true;
    w->wake.notify_all();
}

} // namespace

std::shared_ptr<BoardWorker> board_client_start(const BoardServer& server)
{
    auto w = std::make_shared<BoardWorker>();
    w->server = server;
    // Detached, holding its own share of the state: a request stuck past the game's end is abandoned.
    std::thread(work, w).detach();
    return w;
}

bool board_client_queue(BoardWorker& w, const BoardRequest& request)
{
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.stopping || int(w.queue.size()) >= BOARD_QUEUE_MAX)
        return false;
    w.queue.push_back(request);
    w.wake.notify_all();
    return true;
}

bool board_client_take(BoardWorker& w, BoardReply* reply)
{
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.replies.empty())
        return false;
    *reply = std::move(w.replies.front());
    w.replies.pop_front();
    return true;
}

int board_client_pending(BoardWorker& w)
{
    std::lock_guard<std::mutex> lock(w.mutex);
    return int(w.queue.size()) + (w.busy ? 1 : 0);
}

void board_client_stop(const std::shared_ptr<BoardWorker>& w, int wait_ms)
{
    if (!w)
        return;
    std::unique_lock<std::mutex> lock(w->mutex);
    w->stopping = true;
    w->queue.clear();
    w->wake.notify_all();
    w->wake.wait_for(lock, std::chrono::milliseconds(wait_ms), [&w] { return w->finished; });
}
