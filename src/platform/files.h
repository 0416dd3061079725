#pragma once
// Questions about files the player can hand the game, and writing a file whole in place of the old one.
#include <vector>

// True for an ordinary file (symlinks followed). A pipe or a device where a file is expected could
// block the game on open or read forever, so the readers only open ordinary files.
bool file_is_regular(const char* path);
// The whole of an ordinary file of 1 to `max_bytes` bytes; empty when it is not one or cannot be read.
std::vector<unsigned char> file_read_all(const char* path, long max_bytes);
// Writes `bytes` to path + ".tmp", forces them to the disk and renames that over `path`, so the file
// is either all old or all new. A symlink or a folder planted at the temporary name is refused and left
// alone; a temporary file of ours never stays behind. False when anything failed.
bool file_write_replacing(const char* path, const std::vector<unsigned char>& bytes);
