#pragma once
// The game's icon for desktops and for its window, drawn from the game's own art.
#include <string>

// Writes <icon_dir>/<N>x<N>/apps/krestal.png for every desktop size and, into `header`, the
// 64x64 window icon as C++ tables (ARGB for the window property, XPM for the window hints).
bool icon_write(const std::string& icon_dir, const std::string& header);
