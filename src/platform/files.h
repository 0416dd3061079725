#pragma once
// Questions about files the player can hand the game.
#include <vector>

// True for an ordinary file (symlinks followed). A pipe or a device where a file is expected could
// block the game on open or read forever, so the readers only open ordinary files.
bool file_is_regular(const char* path);
// The whole of an ordinary file of 1 to `max_bytes` bytes; empty when it is not one or cannot be read.
std::vector<unsigned char> file_read_all(const char* path, long max_bytes);
