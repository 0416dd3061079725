#pragma once
// The server's log: one line per event on standard error, stamped with the UTC time.
// Safe from several threads.

// Writes one formatted line.
void board_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
