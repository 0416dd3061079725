#pragma once
// The leaderboard's client: HTTP or HTTPS exchanges with one board, each run on a worker thread of
// its own so the game's loop never waits on the network. Every answer is read within a size cap and
// a time limit; what it holds is judged by board_answer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int BOARD_CONNECT_SECONDS = 3; // to open a connection
constexpr int BOARD_READ_SECONDS = 3;    // longest silence while a request is sent or answered
constexpr int BOARD_WHOLE_SECONDS = 10;  // longest a whole answer may take to arrive
constexpr std::size_t BOARD_JSON_MAX_BYTES = 64 * 1024;
constexpr std::size_t BOARD_REPLAY_MAX_BYTES = 1024 * 1024;
constexpr int BOARD_BUSY_RETRIES = 2;      // a busy board (429, 503) is asked again this often
constexpr int BOARD_BUSY_LONGEST_WAIT = 5; // seconds; a longer Retry-After is not waited for
constexpr int BOARD_QUEUE_MAX = 8;         // requests waiting for the worker at most

// Where the board is: "http://host[:port][/prefix]" or "https://..." (see ini_url_valid).
struct BoardServer {
    std::string url;
    std::string ca_file; // certificates to trust; empty: the system's store
};

struct BoardRequest {
    int tag;               // the caller's, handed back with the reply
    std::string method;    // "GET" or "POST"
    std::string path;      // below the server's prefix, with its query
    std::string body;      // POST: a replay file
    std::size_t max_bytes; // an answer longer than this is refused unread
};

struct BoardReply {
    int tag;
    int status;              // the HTTP status; 0 when there was no whole answer
    std::string body;        // empty unless the answer came whole within max_bytes
    std::string retry_after; // the header, as sent
    std::string problem;     // why status is 0: "not reachable", "answer too large", "answer too slow"
};

// One exchange with the board, on the caller's thread, within the limits above; busy answers are
// returned as they are.
BoardReply board_client_exchange(const BoardServer& server, const BoardRequest& request);

struct BoardWorker; // the worker thread, its queue and its finished replies

// Starts the worker for `server`. Nothing touches the network before a request is queued.
std::shared_ptr<BoardWorker> board_client_start(const BoardServer& server);
// Queues a request; false when BOARD_QUEUE_MAX are already waiting.
bool board_client_queue(BoardWorker& worker, const BoardRequest& request);
// A finished reply, oldest first, into *reply; false when none is ready. Never waits.
bool board_client_take(BoardWorker& worker, BoardReply* reply);
// Requests still queued or under way.
int board_client_pending(BoardWorker& worker);
// Asks the worker to end and waits for it at most `wait_ms`; a request still under way is abandoned
// to end on its own time-outs. The worker runs no new request afterwards.
void board_client_stop(const std::shared_ptr<BoardWorker>& worker, int wait_ms);
