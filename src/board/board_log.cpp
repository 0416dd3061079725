// The log: lines written whole, in turns.
#include "board/board_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {
// Held only around the write and flush, so formatting and the time stamp happen outside the lock
// while lines from several threads still come out whole and never interleave.
std::mutex log_turn;
}

void board_log(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // A message longer than 1023 characters is cut there, and vsnprintf still ends the text with a
    // null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    std::lock_guard<std::mutex> lock(log_turn);
    std::fprintf(stderr, "%s %s\n", stamp, text);
    std::fflush(stderr);
}
