#pragma once
// Where the game's files live. A game folder the player may write to (the build folder, a copy) holds
// everything, as it always did. An installed game reads its data from the install's data folder and
// keeps the player's files (log, settings, replays, screenshots, gamepad.txt, own characters) in the
// player's data folder, which becomes the working directory.
#include <string>

// What the start sees of the machine; folders_choose turns it into Folders.
struct FolderFacts {
    std::string program_dir;   // folder of the executable, ending in '/'
    bool program_dir_writable; // the player may create files there
    bool data_beside_program;  // program_dir holds data/data.dat
    std::string install_data;  // the install's data folder when it holds data/data.dat, ending in '/'; else empty
    std::string xdg_data_home; // $XDG_DATA_HOME as set, empty when unset
    std::string home;          // the player's home folder, empty when unknown
};

struct Folders {
    std::string data_dir;   // put before "data/...", "sfx/..." and the bundled "characters/...": empty when they lie in
                            // the working directory
    std::string player_dir; // the working directory, ending in '/': the log names it
};

extern Folders folders; // settled once at the program's entry

// The folders for these facts; never fails (without a home the program's folder is kept).
Folders folders_choose(const FolderFacts& facts);
// Looks at the machine around an executable in program_dir (ending in '/').
FolderFacts folders_look(const std::string& program_dir);
// Chooses the folders, creates the player's folder with its replays/ when it is not the program's,
// and makes it the working directory. 0 when that failed: the program's folder is used instead.
int folders_enter(const std::string& program_dir);
// The path of a file of the game's data set: "data/data.dat", "sfx/step.wav".
std::string folders_data_path(const char* relative);
// The folder of a character, ending in '/': the player's own characters/<name>/ when it holds the
// definition file, else the bundled one.
std::string folders_character_dir(const char* name);
