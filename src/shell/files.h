#pragma once
// Questions about files the player can hand the game.

// True for an ordinary file (symlinks followed). A pipe or a device where a file is expected could
// block the game on open or read forever, so the readers only open ordinary files.
bool file_is_regular(const char* path);
