#pragma once
// The after-game menu of a recorded game and its save dialog. It lives beside the replay files because
// most of what it does is about the game just recorded: watching "replays/last_game.krp" again and
// saving a copy of it under a name the player chooses. Watching runs a whole game inside this menu
// (after_game_menu -> watch_replay -> play_game), the one round trip back into the game.
#include <cstdint>

#include "core/replay.h"

constexpr int SAVE_TEXT_SIZE = 512; // the dialog's name and file-name buffers

// Where the save dialog goes after a save attempt.
enum SaveOutcome {
    SAVE_DONE,          // saved, or nothing to do: the dialog ends
    SAVE_EDIT_NAME,     // back to the name field
    SAVE_EDIT_FILE_NAME // back to the file-name field
};

// What the save asks of the screen: the overwrite question and the failure panel.
struct SaveHooks {
    int (*confirm_overwrite)(const char* path); // nonzero to overwrite the file at `path`
    void (*report_failure)(const char* why);    // second line under "Failed to save replay."
    void (*report_saved)();
};

// Runs after a recorded game outside fun mode; 1 for "Play Again", 0 for "Main Menu". With a
// leaderboard set (and sending not turned off) it also offers "Send to Leaderboard", or sends the game
// at once with `send = always`.
int after_game_menu();
// The file name offered for a replay: "%s_%d_%d_%d" of the name, score, floor and combo with every
// character but a-z, A-Z and 0-9 made "_" ("Ann Lee", 1234, 120, 17 gives "Ann_Lee_1234_120_17").
void after_game_default_file_name(const char* name, const Replay& replay, char* out, int size);
// Why a typed file name cannot be saved under "replays/" (a path separator, a backslash or a colon
// would take it elsewhere), or null when it can.
const char* after_game_file_name_refusal(const char* file_name);
// "replays/" and the file name with its extension replaced by "krp".
void after_game_save_path(const char* file_name, char* out, int size);
// The saving state of the dialog: checks the names, reloads "replays/last_game.krp" into current_replay,
// checks it against last_game_checksum, names it, asks before overwriting and saves it under the
// file name. Remembers the name in last_replay_name unless `keep_last_name` is 0.
SaveOutcome after_game_save(const char* name, const char* file_name, int keep_last_name, const SaveHooks& hooks);
