// The game's side of the leaderboard.
#include "online/leaderboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>

#include "core/replay_codec.h"
#include "online/board_client.h"
#include "persist/ini_file.h"
#include "persist/replay_file.h"
#include "platform/files.h"
#include "platform/log.h"

// Run-wide record. leaderboard_start replaces it whole, and the take_* handlers below fill it as
// replies come in through leaderboard_poll.
Leaderboard leaderboard;

namespace {

// Tags of the requests: a table page carries its table's index.
constexpr int TAG_TABLE = 0; // TAG_TABLE + table
// take() dispatches on these tags. Table pages use TAG_TABLE up to TAG_TABLE + WORLD_TABLE_COUNT -
// 1, so the send and download tags must stay outside that range or their replies would be read as
// table pages.
constexpr int TAG_SEND = 10;
constexpr int TAG_DOWNLOAD = 11;

// Null when no server is set or after leaderboard_stop. Every public call that queues or polls
// checks it first and does nothing without it.
std::shared_ptr<BoardWorker> worker;
// Pages are collected here rather than in leaderboard.world. The shown tables and the cache are
// replaced only once every page of a load has arrived intact, so a failed load leaves the old
// tables in place.
WorldTables arriving;  // the pages of a table load so far
// Set by any page that fails or any request that could not be queued. It is only acted on when the
// last page of the load arrives.
bool arriving_damaged; // a page of this load failed

// The local date as "YYYY-MM-DD", used for WorldTables::as_of. The text stays empty when
// localtime_r fails.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// One game can appear in several tables, so ids are counted through a set. For example, game 7
// ranked in both scores and floors counts once.
int distinct_games(const WorldTables& world)
{
    std::set<int64_t> ids;
    for (const auto& table : world.tables)
        for (const WorldEntry& e : table)
            ids.insert(e.id);
    return int(ids.size());
}

// take() has already checked the tag, so t indexes arriving.tables in range. The waiting count
// drops before the check, so only the reply that brings it to 0 publishes or drops the whole load.
void take_table(const BoardReply& r)
{
    const int t = r.tag - TAG_TABLE;
    leaderboard.tables_waiting--;
    if (r.status != 200 || !board_answer_table(r.body, WORLD_ROWS_KEPT, &arriving.tables[t]))
        arriving_damaged = true;
    if (leaderboard.tables_waiting > 0)
        return;
    if (arriving_damaged) {
        write_log(" leaderboard: not reachable");
        return;
    }
    // The server and date are stamped on the tables, so a later leaderboard_start can refuse a
    // cache from another board. The save's result is ignored: a failed save leaves the new tables
    // in memory only.
    arriving.server = leaderboard.server;
    arriving.as_of = today();
    leaderboard.world = arriving;
    board_files_cache_save(BOARD_CACHE_FILE, leaderboard.world);
    write_log(" leaderboard: tables loaded (%d games)", distinct_games(leaderboard.world));
}

void remember_sent(uint32_t checksum)
{
    leaderboard.sent.push_back(checksum);
    board_files_sent_save(BOARD_SENT_FILE, leaderboard.sent);
}

// Ranked and refused games are recorded as sent, so leaderboard_send will not send them again. A
// busy or unreachable answer is not recorded, so the same replay can be sent later. A ranked game
// also reloads the tables so it shows up; that reload does nothing while an earlier one is still
// waiting.
void take_send(const BoardReply& r)
{
    leaderboard.answer = board_answer_send(r.status, r.body, r.retry_after);
    leaderboard.send = BOARD_TASK_DONE;
    const SendAnswer& a = leaderboard.answer;
    if (a.outcome == SEND_RANKED) {
        write_log(" leaderboard: game sent, rank %lld", static_cast<long long>(a.ranks[0]));
        remember_sent(leaderboard.send_checksum);
        leaderboard_load_tables();
    } else if (a.outcome == SEND_REFUSED) {
        write_log(" leaderboard: game refused: %s", a.reason.c_str());
        remember_sent(leaderboard.send_checksum);
    } else if (a.outcome == SEND_BUSY) {
        write_log(" leaderboard: game refused: %s", a.reason.c_str());
    } else {
        write_log(" leaderboard: not reachable");
    }
}

// A world game's bytes become replays/world/ID.krp only when they make a replay.
void take_download(const BoardReply& r)
{
    leaderboard.download = BOARD_TASK_DONE;
    leaderboard.download_problem.clear();
    if (r.status != 200) {
        // Status 0 stands for no answer at all. Any other status that is not 200 is reported as an
        // unknown game.
        leaderboard.download_problem = r.status == 0 ? "leaderboard not reachable" : "the board has no such game";
        write_log(" leaderboard: %s", r.status == 0 ? "not reachable" : "world game not found");
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(r.body.data());
    // The decode only checks the bytes. The file written is the body exactly as received, and it
    // is read back later by leaderboard_take_download.
    Replay* replay = replay_decode(bytes, r.body.size());
    const std::string path = leaderboard_world_path(leaderboard.download_id);
    ::mkdir("replays", 0755);
    ::mkdir(BOARD_WORLD_FOLDER, 0755);
    if (replay == nullptr) {
        leaderboard.download_problem = "The file is damaged or not a Krestal replay.";
        write_log(" leaderboard: world game %lld refused: not a valid replay",
                  static_cast<long long>(leaderboard.download_id));
    } else if (!file_write_replacing(path.c_str(), std::vector<unsigned char>(bytes, bytes + r.body.size()))) {
        leaderboard.download_problem = "The file could not be saved.";
    } else {
        write_log(" leaderboard: world game saved as %s", path.c_str());
    }
    replay_free(replay);
}

// Replies with any other tag are dropped.
void take(const BoardReply& r)
{
    if (r.tag >= TAG_TABLE && r.tag < TAG_TABLE + WORLD_TABLE_COUNT)
        take_table(r);
    else if (r.tag == TAG_SEND)
        take_send(r);
    else if (r.tag == TAG_DOWNLOAD)
        take_download(r);
}

} // namespace

void leaderboard_start(const std::string& server, int send_mode, const std::string& ca_file)
{
    // The record is reset before the server is checked, so an empty or invalid server leaves no
    // tables, sent list or answers from before. Only send_mode survives in that case.
    leaderboard = Leaderboard{};
    leaderboard.send_mode = send_mode;
    if (server.empty())
        return;
    if (!ini_url_valid(server)) {
        write_log(" leaderboard: %s is not a server address", board_answer_printable(server, 80).c_str());
        return;
    }
    leaderboard.server = server;
    // A missing or foreign cache leaves world empty. The cache is loaded before the tables are
    // requested, so the old tables show until fresh ones arrive.
    board_files_cache_load(BOARD_CACHE_FILE, server, &leaderboard.world);
    leaderboard.sent = board_files_sent_load(BOARD_SENT_FILE);
    worker = board_client_start(BoardServer{server, ca_file});
    leaderboard_load_tables();
}

void leaderboard_stop()
{
    // After the reset, leaderboard_on returns false and poll, send, download and load_tables all
    // do nothing.
    board_client_stop(worker, BOARD_STOP_WAIT_MS);
    worker.reset();
}

bool leaderboard_on() { return worker != nullptr; }

void leaderboard_poll()
{
    if (!worker)
        return;
    BoardReply r;
    // Drains every reply that is ready in a single call, not just one per tick.
    while (board_client_take(*worker, &r))
        take(r);
}

void leaderboard_load_tables()
{
    // A new load is refused while pages are still outstanding, so pages from two loads never mix
    // in `arriving`.
    if (!worker || leaderboard.tables_waiting > 0)
        return;
    arriving = WorldTables{};
    arriving_damaged = false;
    for (int t = 0; t < WORLD_TABLE_COUNT; t++) {
        // For example, "/api/tables/" + WORLD_TABLE_NAMES[t] + "?limit=" + WORLD_ROWS_KEPT.
        const std::string path =
            std::string("/api/tables/") + WORLD_TABLE_NAMES[t] + "?limit=" + std::to_string(WORLD_ROWS_KEPT);
        // A request that could not be queued is not counted as waiting. If none of them queue,
        // tables_waiting stays 0 and the load ends silently.
        if (board_client_queue(*worker, BoardRequest{TAG_TABLE + t, "GET", path, "", BOARD_JSON_MAX_BYTES}))
            leaderboard.tables_waiting++;
        else
            arriving_damaged = true;
    }
}

bool leaderboard_was_sent(uint32_t checksum)
{
    for (const uint32_t c : leaderboard.sent)
        if (c == checksum)
            return true;
    return false;
}

bool leaderboard_send(const char* path, uint32_t checksum)
{
    // Only one send runs at a time. A DONE state allows a new send and overwrites the previous
    // answer when the reply comes in.
    const bool sending = leaderboard.send == BOARD_TASK_WAITING;
    if (!worker || sending || leaderboard_was_sent(checksum))
        return false;
    const std::vector<unsigned char> file = file_read_all(path, long(BOARD_REPLAY_MAX_BYTES));
    // An empty result covers both an unreadable file and an empty one.
    if (file.empty())
        return false;
    // The replay bytes go out as the raw POST body. The reply is capped at the JSON limit because
    // only the answer text comes back.
    const BoardRequest request{TAG_SEND, "POST", "/api/replays", std::string(file.begin(), file.end()),
                               BOARD_JSON_MAX_BYTES};
    if (!board_client_queue(*worker, request))
        return false;
    // The state is set only once the request is queued, so a failure leaves the previous send
    // state as it was.
    leaderboard.send = BOARD_TASK_WAITING;
    leaderboard.send_checksum = checksum;
    return true;
}

void leaderboard_answer_lines(std::string* line1, std::string* line2)
{
    const SendAnswer& a = leaderboard.answer;
    // Cleared first, so every case that sets no second line leaves it empty.
    line2->clear();
    switch (a.outcome) {
    case SEND_RANKED:
        *line1 = "Sent to the leaderboard.";
        // A board that took the game but sent no readable ranks leaves the second line empty.
        if (a.ranks[0] > 0 && a.ranks[1] > 0 && a.ranks[2] > 0)
            *line2 = "Rank " + std::to_string(a.ranks[0]) + " in scores, " + std::to_string(a.ranks[1]) +
                     " in floors, " + std::to_string(a.ranks[2]) + " in combos";
        break;
    case SEND_REFUSED:
        *line1 = "The leaderboard refused the game:";
        *line2 = a.reason;
        break;
    case SEND_BUSY: *line1 = "The leaderboard is busy: try again later."; break;
    // Covers an unreachable board and any other outcome.
    default: *line1 = "Leaderboard not reachable."; break;
    }
}

bool leaderboard_download(int64_t id)
{
    if (!worker || leaderboard.download == BOARD_TASK_WAITING)
        return false;
    // The reply is capped at the replay size limit because the body is the replay file itself.
    const BoardRequest request{TAG_DOWNLOAD, "GET", "/api/replays/" + std::to_string(id) + ".krp", "",
                               BOARD_REPLAY_MAX_BYTES};
    if (!board_client_queue(*worker, request))
        return false;
    leaderboard.download = BOARD_TASK_WAITING;
    // The id is kept because take_download and leaderboard_take_download derive the file path from
    // it.
    leaderboard.download_id = id;
    leaderboard.download_problem.clear();
    return true;
}

Replay* leaderboard_take_download()
{
    // The state returns to NONE whatever the result, so a new download can be asked for.
    leaderboard.download = BOARD_TASK_NONE;
    if (!leaderboard.download_problem.empty())
        return nullptr;
    // The saved file is loaded again through the normal replay check, because take_download freed
    // its decoded copy.
    Replay* r = replay_load(leaderboard_world_path(leaderboard.download_id).c_str());
    if (r == nullptr)
        leaderboard.download_problem = "The file is damaged or not a Krestal replay.";
    return r;
}

std::string leaderboard_world_path(int64_t id)
{
    // For example, id 42 gives "replays/world/42.krp".
    return std::string(BOARD_WORLD_FOLDER) + "/" + std::to_string(id) + ".krp";
}
