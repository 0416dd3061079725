#pragma once
// The run's log, log.txt: every line is written by its own open, write and close.

extern char last_log_line[256]; // the most recent message, shown under the loading bar
extern int log_to_file;         // 1: lines go to log.txt; 0: kept in last_log_line only (headless tools)

// Empties log.txt and writes its two header lines.
void log_create();
// Appends one formatted line to log.txt.
void write_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
