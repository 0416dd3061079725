#pragma once
// The board's front door: one thread accepts every connection and reads each request whole (head and
// body) within a deadline, with caps on connections in all and per address, and hands only complete
// requests to the HTTP handlers on a pool of threads. A client sending a byte a second holds a few
// bytes of memory here, never a thread; kept-alive connections come back here between requests.
#include <httplib.h>

#include <cstddef>
#include <functional>
#include <string>

struct FrontOptions {
    std::size_t threads = 64;               // requests answered at once
    std::size_t max_connections = 4096;     // open connections; more are answered 503 and closed
    std::size_t per_address = 32;           // open connections from one client address; more: 503
    int request_seconds = 10;               // from a request's first byte to its last
    int idle_seconds = 5;                   // a connection waiting for its first or next request
    std::size_t keep_alive_requests = 100;  // requests answered on one connection, then it is closed
    std::size_t max_body = 1 << 20;         // longer bodies are handed on at once, to be refused
    std::size_t buffer_budget = 256u << 20; // bytes held for all requests being read; beyond: 503
    std::string proxy; // a reverse proxy's address: not capped per address, and its requests are from
                       // the client its X-Real-IP header names; empty: every client comes directly
};

// An HTTP server whose requests arrive through the front rather than its own listening socket.
class FrontServer : public httplib::Server {
public:
    // Answers the request `stream` holds; `last` asks for the connection to be closed after it.
    // False when the connection cannot go on.
    bool front_answer(httplib::Stream& stream, bool last, bool& closed,
                      const std::function<void(httplib::Request&)>& setup)
    {
        return process_request(stream, last, closed, setup);
    }
    // The library writes an answer from a content provider only while it takes itself to be listening.
    void front_listening(int fd) { svr_sock_ = fd; }
};

// A socket listening on host:port (0: any free port); -1 with the reason in `error` when it cannot be
// bound. `port` is set to the port bound.
int front_listen(const std::string& host, int& port, std::string& error);
// Serves the connections of `listen_fd` (which it closes at the end) until front_stop.
void front_serve(FrontServer& http, int listen_fd, const FrontOptions& options);
// Makes front_serve return once the requests being answered are done; from any thread.
void front_stop();
// Seconds on the steady clock, for deadlines and time taken.
double seconds_now();
// Seconds (steady clock) since the first byte of the request this thread answers arrived.
double front_request_seconds();
// Connections open now.
std::size_t front_connections();

// What the front makes of the bytes of a request so far.
enum FrontRequest {
    FRONT_PARTIAL, // more is to come
    FRONT_WHOLE,   // a whole request, `length` bytes
    FRONT_HAND_ON, // the head is whole but its body has no certain end or is over the limit: the
                   // handlers refuse it (the connection is closed after)
};
// How far the bytes of a request were examined, so that each look resumes where the last one ended.
struct FrontScan {
    std::size_t body = 0;    // where the body starts; 0 while the head is not whole
    std::size_t at = 0;      // the next byte to look at: in the head, or the next chunk's size line
    std::size_t decoded = 0; // bytes of a chunked body taken so far
    std::size_t whole = 0;   // the request's length once its Content-Length told it; 0 before
    bool chunked = false;    // the body comes in chunks
    std::size_t expect = 0;  // where the head's "Expect: 100-continue" header starts; 0 when it has none
};
// Examines `bytes` (a request head, then its body by Content-Length or chunked) from where `scan` left
// off; `length` is set for FRONT_WHOLE. Each byte is looked at a bounded number of times.
FrontRequest front_examine(const std::string& bytes, std::size_t max_body, FrontScan& scan, std::size_t& length);
