#pragma once
// The game's three fonts as glyph-grid images and import scripts for the datafile tool.
#include <string>

// Writes the grid images and "<dir>/font43.txt", "font44.txt", "font45.txt"; false on failure.
bool fonts_write(const std::string& dir);
