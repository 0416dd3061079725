#pragma once
// tower.cfg: options, the three highscore tables, the player's controls and the last replay name.
#include <cstdint>

constexpr int SETTINGS_FILE_SIZE = 564; // uncompressed content of tower.cfg
constexpr int LAST_REPLAY_NAME_SIZE = 64;

extern char last_replay_name[LAST_REPLAY_NAME_SIZE]; // player name last used to save a replay

// Start-up: makes and resets the highscore tables, sets default controls, reads tower.cfg
// (defaults for whatever is missing or damaged). Nonzero on success; 0 after showing the
// message box for a failed allocation.
int settings_load();
// Writes tower.cfg beside a temporary file and replaces the old one only when every byte
// was written; a failed save keeps the previous file. 0, or -1 on failure.
int settings_save();
// This run's full-screen choice from the command line: options.fullscreen shows `run_value` while the
// game runs, and the file keeps the choice it had unless the player changes the mode meanwhile. The
// next settings_load forgets it.
void settings_fullscreen_for_run(int32_t run_value);
// Aims load and save at another file (tests); null restores "tower.cfg".
void settings_set_path(const char* path);
// Releases the three highscore tables.
void settings_free_tables();
