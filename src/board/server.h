#pragma once
// The board's HTTP server: submissions judged on a worker pool, the tables, the entries with their
// files, GIFs, videos and posters, and the site's pages. Every refusal is logged with its reason.
#include <cstddef>
#include <functional>
#include <string>

#include "board/db.h"
#include "board/media.h"

struct BoardOptions {
    std::string host = "127.0.0.1";
    int port = 8470;                       // 0: any free port
    std::size_t workers = 0;               // threads judging submissions; 0: one per core
    std::size_t queue = 0;                 // submissions waiting for a worker before 503; 0: 64 per worker
    std::size_t connections = 64;          // requests answered at once; more wait, read whole, for a thread
    std::size_t max_connections = 4096;    // open connections; more are answered 503 and closed
    std::size_t per_address = 32;          // open connections from one address; more: 503
    std::size_t keep_alive_requests = 100; // requests answered on one connection before it is closed
    int idle_seconds = 5;                  // a connection may wait this long for its first or next request
    std::string proxy;        // a reverse proxy's address: the clients' come in its X-Real-IP header; empty: none
    double submit_rate = 2;   // submissions per second and address, on average
    double submit_burst = 30; // submissions an address may send at once
    double read_rate = 20;    // other requests per second and address
    double read_burst = 200;
    int request_seconds = 10; // a request, head and body, must arrive within this time
    // Bytes of media files the answers being written may hold at once; over it a request is answered
    // 503, so that many clients fetching large videos at once cannot exhaust the memory.
    std::size_t media_memory = std::size_t(512) << 20;
    std::string public_url; // the site's own address ("https://host"), for links that must be absolute;
                            // empty: links are relative (the Host header is the client's to forge)
};

constexpr int BOARD_TABLE_DEFAULT_LIMIT = 10;
constexpr int BOARD_TABLE_MAX_LIMIT = 100;

// Serves until board_stop; `on_listening` is called with the port once connections are taken.
// 0 after a stop, 1 when the address cannot be bound.
int board_serve(BoardDb& db, const BoardOptions& options, const MediaMaker& media_maker,
                const std::function<void(int port)>& on_listening);
// Makes board_serve return (from a signal-handling thread or any other).
void board_stop();
