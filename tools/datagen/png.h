#pragma once
// A small PNG writer for the desktop icons: 8-bit RGBA, no interlace, the same bytes on every run.
#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels (RGBA, 4 bytes each, rows top to bottom); false on failure.
bool png_write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
