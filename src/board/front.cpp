// The front door: an epoll loop that owns every connection between requests, and a stream that hands
// a whole request to the HTTP library on a pool thread.
#include "board/front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "board/answer.h"
#include "board/board_log.h"
#include "board/metrics.h"

namespace {

constexpr std::size_t HEAD_MAX = 16 << 10;   // a head longer than this is handed on to be refused
constexpr std::size_t SIZE_LINE_MAX = 64;    // a chunk's size line (hex digits and extensions)
constexpr std::size_t TRAILERS_MAX = 4096;   // what may follow the last chunk
constexpr int WRITE_SECONDS = 60;            // an answer must be taken by its client within this
constexpr int WRITE_STALL_SECONDS = 5;       // ...and never stall longer than this between bytes
constexpr int SWEEP_MS = 100;                // deadlines are looked at this often
constexpr std::size_t READ_CHUNK = 64 << 10; // bytes taken from a socket at a time
constexpr int LISTEN_BACKLOG = 1024;
constexpr char TOLD_HEADER[] = "X-Told"; // replaces "Expect" once the client was told to go on

std::atomic<int> wake_fd{-1};
std::atomic<bool> stopping{false};
std::atomic<std::size_t> open_connections{0};
thread_local double request_started = 0; // steady seconds of the answered request's first byte

std::string trimmed(const std::string& text, std::size_t from, std::size_t to)
{
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        from++;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        to--;
    return text.substr(from, to - from);
}

// The values of Content-Length and Transfer-Encoding in the head ending at `end`, and where a header
// asking to be told to go on with the body starts.
void framing_headers(const std::string& bytes, std::size_t end, std::vector<std::string>& lengths,
                     std::vector<std::string>& encodings, std::size_t& expect)
{
    for (std::size_t line = bytes.find("\r\n") + 2; line < end;) {
        const std::size_t eol = std::min(bytes.find("\r\n", line), end);
        const std::size_t colon = bytes.find(':', line);
        if (colon < eol) {
            const std::string name = trimmed(bytes, line, colon);
            if (strcasecmp(name.c_str(), "Content-Length") == 0)
                lengths.push_back(trimmed(bytes, colon + 1, eol));
            else if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0)
                encodings.push_back(trimmed(bytes, colon + 1, eol));
            else if (strcasecmp(name.c_str(), "Expect") == 0 &&
                     strcasecmp(trimmed(bytes, colon + 1, eol).c_str(), "100-continue") == 0)
                expect = line;
        }
        line = eol + 2;
    }
}

// Sets up the scan for the body once the head is whole; FRONT_HAND_ON when its end is not certain.
FrontRequest read_head(const std::string& bytes, std::size_t head_end, std::size_t max_body, FrontScan& scan)
{
    std::vector<std::string> lengths, encodings;
    framing_headers(bytes, head_end, lengths, encodings, scan.expect);
    scan.body = scan.at = head_end + 4;
    if (lengths.empty() && encodings.empty()) {
        scan.whole = scan.body;
        return FRONT_PARTIAL;
    }
    if (lengths.size() == 1 && encodings.empty()) {
        const std::string& n = lengths[0];
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(n) > max_body)
            return FRONT_HAND_ON;
        scan.whole = scan.body + std::stoul(n);
        return FRONT_PARTIAL;
    }
    scan.chunked = lengths.empty() && encodings.size() == 1 && strcasecmp(encodings[0].c_str(), "chunked") == 0;
    return scan.chunked ? FRONT_PARTIAL : FRONT_HAND_ON;
}

// The number in hex digits at `at` ending at ';', ' ' or `eol`; false when there is none or it is long.
bool chunk_size(const std::string& bytes, std::size_t at, std::size_t eol, std::size_t& size)
{
    std::size_t end = at;
    while (end < eol && std::isxdigit(static_cast<unsigned char>(bytes[end])))
        end++;
    if (end == at || end - at > 8 || (end < eol && bytes[end] != ';' && bytes[end] != ' '))
        return false;
    size = std::stoul(bytes.substr(at, end - at), nullptr, 16);
    return true;
}

FrontRequest read_chunks(const std::string& bytes, std::size_t max_body, FrontScan& scan, std::size_t& length)
{
    for (;;) {
        const std::size_t eol = bytes.find("\r\n", scan.at);
        if (eol == std::string::npos)
            return bytes.size() - scan.at > SIZE_LINE_MAX ? FRONT_HAND_ON : FRONT_PARTIAL;
        std::size_t size = 0;
        if (eol - scan.at > SIZE_LINE_MAX || !chunk_size(bytes, scan.at, eol, size))
            return FRONT_HAND_ON;
        if (size == 0) {
            const std::size_t end = bytes.find("\r\n\r\n", eol);
            if (end == std::string::npos)
                return bytes.size() - eol > TRAILERS_MAX ? FRONT_HAND_ON : FRONT_PARTIAL;
            length = end + 4;
            return FRONT_WHOLE;
        }
        if (scan.decoded + size > max_body)
            return FRONT_HAND_ON;
        const std::size_t next = eol + 2 + size + 2;
        if (bytes.size() < next)
            return FRONT_PARTIAL;
        if (bytes.compare(next - 2, 2, "\r\n") != 0)
            return FRONT_HAND_ON;
        scan.decoded += size;
        scan.at = next;
    }
}

} // namespace

FrontRequest front_examine(const std::string& bytes, std::size_t max_body, FrontScan& scan, std::size_t& length)
{
    if (scan.body == 0) {
        const std::size_t head_end = bytes.find("\r\n\r\n", scan.at);
        if (head_end == std::string::npos || head_end > HEAD_MAX) {
            scan.at = bytes.size() < 3 ? 0 : bytes.size() - 3;
            return bytes.size() > HEAD_MAX ? FRONT_HAND_ON : FRONT_PARTIAL;
        }
        if (read_head(bytes, head_end, max_body, scan) == FRONT_HAND_ON)
            return FRONT_HAND_ON;
    }
    if (scan.chunked)
        return read_chunks(bytes, max_body, scan, length);
    if (bytes.size() < scan.whole)
        return FRONT_PARTIAL;
    length = scan.whole;
    return FRONT_WHOLE;
}

namespace {

struct Connection {
    int fd = -1;
    std::string address;
    int port = 0;
    std::string bytes; // received and not yet answered
    FrontScan scan;
    double deadline = 0; // steady seconds when it is given up on
    double started = 0;  // first byte of the current request; 0 while idle
    std::size_t served = 0;
    bool whole = false; // handed on with its request whole
    bool keep = false;  // after its answer: wait for the next request
};

// The request's bytes as the front read them, then the socket within the request's deadline; answers
// are written within their own limits.
class FrontStream : public httplib::Stream {
public:
    FrontStream(Connection& c, double read_deadline) : c_(c), read_deadline_(read_deadline) {}
    std::size_t consumed() const { return at_; }

    bool is_readable() const override { return at_ < c_.bytes.size() || wait(POLLIN, read_deadline_); }
    bool is_writable() const override { return wait(POLLOUT, write_deadline()); }
    ssize_t read(char* ptr, size_t size) override
    {
        if (at_ < c_.bytes.size()) {
            const std::size_t n = std::min(size, c_.bytes.size() - at_);
            std::memcpy(ptr, c_.bytes.data() + at_, n);
            at_ += n;
            return ssize_t(n);
        }
        if (!wait(POLLIN, read_deadline_))
            return -1;
        const ssize_t n = recv(c_.fd, ptr, size, MSG_DONTWAIT);
        if (n > 0) { // past the front's bytes: consumed, and never a next request's
            c_.bytes.clear();
            at_ = 0;
        }
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        for (std::size_t done = 0; done < size;) {
            if (!wait(POLLOUT, write_deadline()))
                return -1;
            const ssize_t n = send(c_.fd, ptr + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return -1;
            done += std::size_t(std::max<ssize_t>(n, 0));
        }
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = c_.address;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { socket_name(c_.fd, true, ip, port); }
    socket_t socket() const override { return c_.fd; }

    static void socket_name(int fd, bool local, std::string& ip, int& port)
    {
        sockaddr_storage a{};
        socklen_t size = sizeof a;
        char text[INET6_ADDRSTRLEN] = "";
        if ((local ? getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size)
                   : getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size)) == 0 &&
            getnameinfo(reinterpret_cast<sockaddr*>(&a), size, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            ip = text;
        port = a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    }

private:
    // Waits until the socket is ready, at most until `deadline`.
    bool wait(short events, double deadline) const
    {
        const double left = deadline - seconds_now();
        pollfd p{c_.fd, events, 0};
        return left > 0 && poll(&p, 1, int(left * 1000) + 1) == 1 && (p.revents & events);
    }
    double write_deadline() const
    {
        const double now = seconds_now();
        if (first_write_ == 0)
            first_write_ = now;
        return std::min(now + WRITE_STALL_SECONDS, first_write_ + WRITE_SECONDS);
    }

    Connection& c_;
    const double read_deadline_;
    std::size_t at_ = 0;
    mutable double first_write_ = 0;
};

// The client a request from the proxy is for: the address in its one X-Real-IP header, or the
// proxy's own when that is missing or not an address.
std::string proxied_client(const httplib::Request& req)
{
    unsigned char address[sizeof(in6_addr)];
    const std::string claimed = req.get_header_value("X-Real-IP");
    const bool valid =
        req.get_header_value_count("X-Real-IP") == 1 &&
        (inet_pton(AF_INET, claimed.c_str(), address) == 1 || inet_pton(AF_INET6, claimed.c_str(), address) == 1);
    return valid ? claimed : req.remote_addr;
}

// A short answer written at once by the front itself, then the connection is closed.
void turn_away(Connection& c, int status, const char* reason)
{
    board_log("refused %s: %d %s", c.address.c_str(), status, reason);
    metrics_count_connection_refused();
    const std::string body = answer_text(answer_error(status, reason));
    const std::string text = "HTTP/1.1 " + std::to_string(status) +
                             (status == 408 ? " Request Timeout" : " Service Unavailable") +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             (status == 503 ? "\r\nRetry-After: 1" : "") + "\r\nConnection: close\r\n\r\n" + body;
    send(c.fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

class Front {
public:
    Front(FrontServer& http, int listen_fd, const FrontOptions& o)
        : http_(http), listen_fd_(listen_fd), o_(o), epoll_(epoll_create1(EPOLL_CLOEXEC)), pool_(o.threads)
    {
        watch(listen_fd_, nullptr);
        watch(wake_fd, &wake_tag_);
    }
    ~Front()
    {
        pool_.shutdown(); // the requests being answered finish first; their connections are closed here
        for (auto& [fd, c] : connections_)
            close(fd);
        open_connections = 0;
        close(epoll_);
        close(listen_fd_);
    }

    void run()
    {
        epoll_event events[256];
        double next_sweep = seconds_now() + SWEEP_MS / 1000.0;
        while (!stopping) {
            const int n = epoll_wait(epoll_, events, 256, SWEEP_MS);
            for (int i = 0; i < n; i++)
                event(events[i].data.ptr);
            take_back();
            if (seconds_now() >= next_sweep) {
                sweep();
                next_sweep = seconds_now() + SWEEP_MS / 1000.0;
            }
        }
    }

private:
    void watch(int fd, void* tag)
    {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.ptr = tag;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    void event(void* tag)
    {
        if (tag == nullptr)
            return accept_all();
        if (tag == &wake_tag_) {
            uint64_t count = 0;
            (void)!::read(wake_fd, &count, sizeof count);
            return;
        }
        receive(*static_cast<Connection*>(tag));
    }

    void accept_all()
    {
        for (;;) {
            const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return pause_if_out_of_files();
            out_of_files_ = false;
            const int yes = 1; // an answer's head and body go out at once, not a delayed ACK apart
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            FrontStream::socket_name(fd, false, c->address, c->port);
            c->deadline = seconds_now() + o_.idle_seconds;
            if (const char* full = refusal(c->address)) {
                turn_away(*c, 503, full);
                close(fd);
                continue;
            }
            per_address_[c->address]++;
            open_connections = connections_.size() + 1;
            watch(fd, c.get());
            connections_[fd] = std::move(c);
        }
    }

    // Out of file descriptors, the waiting connection cannot be taken and would wake the loop at once
    // again and again: the listening socket is left alone until the next sweep.
    void pause_if_out_of_files()
    {
        if (errno != EMFILE && errno != ENFILE)
            return;
        if (!out_of_files_)
            board_log("out of file descriptors with %zu connections open", connections_.size());
        out_of_files_ = accept_paused_ = true;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, listen_fd_, nullptr);
    }

    // Why a new connection from `address` is not taken, or null when it is.
    const char* refusal(const std::string& address) const
    {
        if (connections_.size() >= o_.max_connections)
            return "the board has too many connections";
        if (address == o_.proxy)
            return nullptr;
        const auto from = per_address_.find(address);
        return from != per_address_.end() && from->second >= o_.per_address ? "too many connections from this address"
                                                                            : nullptr;
    }

    void receive(Connection& c)
    {
        char chunk[READ_CHUNK];
        bool ended = false;
        const std::size_t cap = HEAD_MAX + 2 * o_.max_body;
        while (c.bytes.size() < cap) {
            const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ended = n == 0 || (errno != EAGAIN && errno != EINTR);
                break;
            }
            if (buffered_ + std::size_t(n) > o_.buffer_budget) {
                turn_away(c, 503, "the board is reading too many requests");
                return drop(c);
            }
            if (c.started == 0) {
                c.started = seconds_now();
                c.deadline = c.started + o_.request_seconds;
            }
            c.bytes.append(chunk, std::size_t(n));
            buffered_ += std::size_t(n);
        }
        std::size_t length = 0;
        const FrontRequest r = front_examine(c.bytes, o_.max_body, c.scan, length);
        if (r != FRONT_PARTIAL || c.bytes.size() >= cap)
            return hand_on(c, r == FRONT_WHOLE);
        if (ended)
            return drop(c);
        if (c.scan.expect != 0)
            tell_to_continue(c);
    }

    // A client that waits to be told before it sends its body is told at once: the body must come
    // before the request goes on. The header is renamed in place (the same length, so nothing examined
    // moves), so that the library does not tell it a second time.
    static void tell_to_continue(Connection& c)
    {
        static const std::string CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
        send(c.fd, CONTINUE.data(), CONTINUE.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        c.bytes.replace(c.scan.expect, std::strlen(TOLD_HEADER), TOLD_HEADER);
        c.scan.expect = 0;
    }

    // Moves the connection to the pool to be answered; it comes back through take_back.
    void hand_on(Connection& c, bool whole)
    {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        buffered_ -= c.bytes.size();
        c.whole = whole;
        busy_.push_back(&c);
        Connection* p = &c;
        pool_.enqueue([this, p] { answer(*p); });
    }

    void answer(Connection& c)
    {
        FrontStream stream(c, c.started + o_.request_seconds);
        request_started = c.started;
        const bool last = !c.whole || c.served + 1 >= o_.keep_alive_requests;
        bool closed = false;
        const bool ok = http_.front_answer(stream, last, closed, [this, &c](httplib::Request& req) {
            if (c.address == o_.proxy)
                req.remote_addr = proxied_client(req);
        });
        c.bytes.erase(0, stream.consumed());
        c.served++;
        c.keep = ok && !closed && !last;
        std::lock_guard<std::mutex> lock(returned_mutex_);
        returned_.push_back(&c);
        const uint64_t one = 1;
        (void)!::write(wake_fd, &one, sizeof one);
    }

    // Connections answered: closed, or watched again for their next request (which may be here already).
    void take_back()
    {
        std::deque<Connection*> back;
        {
            std::lock_guard<std::mutex> lock(returned_mutex_);
            back.swap(returned_);
        }
        for (Connection* c : back) {
            busy_.erase(std::find(busy_.begin(), busy_.end(), c));
            buffered_ += c->bytes.size();
            if (!c->keep) {
                drop(*c);
                continue;
            }
            // A next request already here (sent before this answer) starts its time now.
            c->scan = FrontScan();
            c->started = c->bytes.empty() ? 0 : seconds_now();
            c->deadline = c->bytes.empty() ? seconds_now() + o_.idle_seconds : c->started + o_.request_seconds;
            watch(c->fd, c);
            if (!c->bytes.empty())
                receive(*c);
        }
    }

    // Gives up on connections past their deadline: idle ones are closed, a request whose head is whole
    // is handed on to be refused as too slow, any other is answered 408 here.
    void sweep()
    {
        if (accept_paused_) {
            accept_paused_ = false;
            watch(listen_fd_, nullptr);
        }
        const double now = seconds_now();
        std::vector<Connection*> late;
        for (auto& [fd, c] : connections_)
            if (std::find(busy_.begin(), busy_.end(), c.get()) == busy_.end() && c->deadline < now)
                late.push_back(c.get());
        for (Connection* c : late) {
            if (c->started != 0 && c->scan.body != 0)
                hand_on(*c, false);
            else {
                if (c->started != 0)
                    turn_away(*c, 408, "the request came too slowly");
                drop(*c);
            }
        }
    }

    void drop(Connection& c)
    {
        buffered_ -= c.bytes.size();
        if (--per_address_[c.address] == 0)
            per_address_.erase(c.address);
        close(c.fd); // leaves the epoll set with it
        connections_.erase(c.fd);
        open_connections = connections_.size();
    }

    FrontServer& http_;
    const int listen_fd_;
    const FrontOptions& o_;
    const int epoll_;
    char wake_tag_ = 0;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, std::size_t> per_address_;
    std::vector<Connection*> busy_; // on the pool: the loop leaves them alone
    std::size_t buffered_ = 0;      // bytes held in the connections the loop reads
    bool accept_paused_ = false;    // the listening socket is out of the epoll set until the next sweep
    bool out_of_files_ = false;     // said in the log; until a connection is taken again
    std::mutex returned_mutex_;
    std::deque<Connection*> returned_;
    httplib::ThreadPool pool_;
};

} // namespace

int front_listen(const std::string& host, int& port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        error = gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (fd >= 0 && (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, LISTEN_BACKLOG) != 0)) {
            error = std::strerror(errno);
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    stopping = false;
    if (fd >= 0) {
        std::string ip;
        FrontStream::socket_name(fd, true, ip, port);
    }
    return fd;
}

void front_serve(FrontServer& http, int listen_fd, const FrontOptions& options)
{
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    http.front_listening(listen_fd);
    {
        Front front(http, listen_fd, options);
        front.run();
    }
    http.front_listening(INVALID_SOCKET);
    close(wake_fd.exchange(-1));
}

void front_stop()
{
    stopping = true;
    const uint64_t one = 1;
    if (const int fd = wake_fd.load(); fd >= 0)
        (void)!::write(fd, &one, sizeof one);
}

double front_request_seconds() { return seconds_now() - request_started; }

std::size_t front_connections() { return open_connections; }

double seconds_now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
