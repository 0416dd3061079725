#pragma once
// F1 screenshots: numbered PCX files in the working directory.
#include <allegro.h>

constexpr int SCREENSHOT_LIMIT = 1000; // names run tower000.pcx .. tower998.pcx

extern int screenshot_counter; // next number to try; only grows during the run, never saved

// Saves the bitmap with the current palette under the first free "tower%03d.pcx", then waits
// until F1 is up (when the keyboard is installed). Nothing is written once the counter reached
// the limit. 0 when a file was written, -1 otherwise.
int save_screenshot(BITMAP* bitmap);
