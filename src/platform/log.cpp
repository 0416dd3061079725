/*
 * Formats each message into last_log_line and, only while log_to_file is nonzero, appends it to
 * log.txt, which log_create truncates and heads with the version.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "build_config.h"

char last_log_line[256];
int log_to_file = 1;

namespace {
const char* const LOG_FILE = "log.txt";
}

void log_create()
{
    FILE* f = std::fopen(LOG_FILE, "wt");
    if (!f)
        return;
    std::fprintf(f, "Krestal v%s - log file\n----------------------------\n", KRESTAL_VERSION);
    std::fclose(f);
}

void write_log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Messages longer than 255 characters are cut there; the line is kept even when the file is
    // off or fails to open.
    std::vsnprintf(last_log_line, sizeof last_log_line, format, args);
    va_end(args);
    if (!log_to_file)
        return;

    FILE* f = std::fopen(LOG_FILE, "at");
    if (!f)
        return;
    // One complete line per open, so the log survives a killed process.
    std::fprintf(f, "%s\n", last_log_line);
    std::fclose(f);
}
