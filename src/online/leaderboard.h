#pragma once
// The game's side of the leaderboard: the board this run talks to, the world tables it shows, the
// game being sent and the world game being fetched. Requests go to the client's worker; the screens
// that show their answers call leaderboard_poll every tick to pick them up. With no server set,
// nothing here touches the network.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/replay.h"
#include "online/board_answer.h"
#include "online/board_files.h"

constexpr char BOARD_WORLD_FOLDER[] = "replays/world"; // world games fetched, each as ID.krp
constexpr int BOARD_STOP_WAIT_MS = 100;                // the game's end waits this long for the worker at most

// Where a request the player is waiting for stands.
enum BoardTask {
    BOARD_TASK_NONE,    // nothing asked
    BOARD_TASK_WAITING, // asked, no answer yet
    BOARD_TASK_DONE,    // answered: see the record's answer or problem
};

struct Leaderboard {
    std::string server;                   // this run's board; empty: no network at all
    int send_mode = 0;                    // INI_SEND_ASK, _ALWAYS or _NEVER
    WorldTables world;                    // as last loaded, or read from the cache
    int tables_waiting = 0;               // table pages asked for and not yet answered
    std::vector<uint32_t> sent;           // checksums of the replays already sent (leaderboard.sent)
    BoardTask send = BOARD_TASK_NONE;     // the last game sent
    uint32_t send_checksum = 0;           // its replay's checksum
    SendAnswer answer{};                  // its answer, once BOARD_TASK_DONE
    BoardTask download = BOARD_TASK_NONE; // the world game asked for
    int64_t download_id = 0;
    std::string download_problem; // why it cannot be watched; empty when it can
};

extern Leaderboard leaderboard; // run-wide: set by leaderboard_start, answers picked up by leaderboard_poll

// Starts talking to `server` (nothing when empty or not a valid URL): reads the cache and the sent
// list and asks for the world tables. `ca_file` names certificates to trust instead of the system's.
void leaderboard_start(const std::string& server, int send_mode, const std::string& ca_file);
// Lets the worker go, waiting at most BOARD_STOP_WAIT_MS.
void leaderboard_stop();
// True when a server is set for this run.
bool leaderboard_on();
// Picks up every answer that came in: tables, the sent game's ranks, a world game's file.
void leaderboard_poll();
// Asks for the world tables again.
void leaderboard_load_tables();
// True when the replay with this checksum was sent already (answered for good).
bool leaderboard_was_sent(uint32_t checksum);
// Sends the replay file at `path` (checksum `checksum`); false when it was sent already, is being
// sent, or cannot be read or queued.
bool leaderboard_send(const char* path, uint32_t checksum);
// The answer to the last game sent, for a panel: two lines.
void leaderboard_answer_lines(std::string* line1, std::string* line2);
// Asks for world game `id` (from the world tables).
bool leaderboard_download(int64_t id);
// The world game fetched, checked as any replay file, for the caller to watch and free; null (with
// download_problem set) when it could not be.
Replay* leaderboard_take_download();
// "replays/world/ID.krp": the file name comes from the id alone, never from the board's text.
std::string leaderboard_world_path(int64_t id);
