// Submitting replays to a leaderboard: one POST per file, retried a few times when the board is busy.
#include "tools/replay_submit.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/submission.h"
#include "platform/files.h"

namespace {

// The codes rise with severity because replay_submit_main keeps the largest over all files, so a
// single unreadable file makes the run exit 2 even when every other file was accepted.
constexpr int EXIT_ACCEPTED = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_TROUBLE = 2;
constexpr int BUSY_TRIES = 4;         // a busy or rate-limited board is asked this often in all
constexpr int BUSY_LONGEST_WAIT = 30; // seconds; a longer Retry-After is not waited for

const char USAGE[] = "usage: krestal-replay submit FILE... --server URL   (URL like http://127.0.0.1:8470)\n";

// The board's answer to one file after waiting out busy answers; null when there was none.
httplib::Result send(httplib::Client& board, const std::string& body)
{
    // At most BUSY_TRIES posts are made, so with 4 tries there are at most three waits between
    // them.
    for (int attempt = 1;; attempt++) {
        httplib::Result r = board.Post("/api/replays", body, "application/octet-stream");
        // The loop stops on no answer at all, on any status other than 503 or 429, or on the last
        // try, which hands back whatever busy answer came.
        if (!r || (r->status != 503 && r->status != 429) || attempt == BUSY_TRIES)
            return r;
        // atoi gives 0 for a missing or non-numeric Retry-After, and 0 or a negative value becomes
        // the one-second wait below.
        const int wait = std::atoi(r->get_header_value("Retry-After").c_str());
        if (wait > BUSY_LONGEST_WAIT)
            return r;
        std::this_thread::sleep_for(std::chrono::seconds(std::max(wait, 1)));
    }
}

int submit_one(httplib::Client& board, const char* path, const std::string& url)
{
    // An empty result stands for every failure, including a file over the limit or an empty file.
    const std::vector<unsigned char> file = file_read_all(path, long(SUBMISSION_MAX_BYTES));
    if (file.empty()) {
        struct stat st;
        // stat only tells an oversized regular file apart from the rest for the message.
        const bool large = stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > long(SUBMISSION_MAX_BYTES);
        std::printf("%s: not sent: %s\n", path, large ? "larger than the board takes (1 MiB)" : "not a readable file");
        return EXIT_TROUBLE;
    }
    const httplib::Result r = send(board, std::string(file.begin(), file.end()));
    if (!r) {
        std::printf("%s: no answer from %s: %s\n", path, url.c_str(), httplib::to_string(r.error()).c_str());
        return EXIT_TROUBLE;
    }
    std::printf("%s: %d %s\n", path, r->status, r->body.c_str());
    // Any status but 201 counts as refused, including a busy answer left after the last try.
    return r->status == 201 ? EXIT_ACCEPTED : EXIT_REFUSED;
}

} // namespace

int replay_submit_main(int argc, char** argv)
{
    std::vector<const char*> files;
    std::string url;
    // argv starts at the first argument after "submit". A "--server" with nothing after it is
    // taken as a file, and a later "--server" replaces an earlier one.
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            url = argv[++i];
        else
            files.push_back(argv[i]);
    }
    if (files.empty() || url.empty()) {
        std::fputs(USAGE, stderr);
        return EXIT_TROUBLE;
    }
    httplib::Client board(url);
    if (!board.is_valid()) {
        std::fprintf(stderr, "krestal-replay: %s is not a server address\n", url.c_str());
        return EXIT_TROUBLE;
    }
    board.set_connection_timeout(10, 0);
    board.set_read_timeout(60, 0);
    int status = EXIT_ACCEPTED;
    // Every file is sent even after one fails.
    for (const char* path : files)
        status = std::max(status, submit_one(board, path, url));
    return status;
}
