/*
 * Settles where the game reads its data and keeps the player's files. folders_look gathers facts
 * about the executable's folder, the install's data folder and the environment. folders_choose
 * turns those facts into Folders without touching the disk. folders_enter stores the result in the
 * global folders, creates and enters the player's folder, and falls back to the program's folder
 * when it cannot. The path helpers read the stored folders, so they give the intended paths only
 * after folders_enter.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build_config.h"
#include "platform/files.h"

Folders folders;

namespace {

const char* const DATA_FILE = "data/data.dat";
const char* const PLAYER_SUBDIR = "krestal/";
const char* const DEFAULT_DATA_HOME = ".local/share/";

// An empty string stays empty, so an unknown folder never becomes the root "/".
std::string with_slash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// The player's data folder after the XDG rules: $XDG_DATA_HOME only when absolute, else ~/.local/share.
std::string player_folder(const FolderFacts& facts)
{
    // A relative $XDG_DATA_HOME such as "data" is ignored in favour of the home folder. With
    // neither, the empty result leaves player_dir at the program's folder.
    if (!facts.xdg_data_home.empty() && facts.xdg_data_home[0] == '/')
        return with_slash(facts.xdg_data_home) + PLAYER_SUBDIR;
    if (!facts.home.empty())
        return with_slash(facts.home) + DEFAULT_DATA_HOME + PLAYER_SUBDIR;
    return "";
}

std::string home_folder()
{
    // An empty $HOME counts as unset, and the user's entry in the password database is asked
    // instead.
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return home;
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir ? account->pw_dir : "";
}

std::string env_or_empty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The install's data folder, found from the executable's folder so that the install can move.
std::string install_data_folder(const std::string& program_dir)
{
    char resolved[PATH_MAX];
    const std::string guess = program_dir + KRESTAL_INSTALL_DATA_FROM_BIN;
    if (!realpath(guess.c_str(), resolved))
        return "";
    std::string dir = with_slash(resolved);
    return file_is_regular((dir + DATA_FILE).c_str()) ? dir : "";
}

// Creates every missing folder of path, private to the player as the XDG rules ask.
int make_folders(const std::string& path)
{
    // Starting the search at index 1 skips a leading '/', so mkdir never gets an empty path. Each
    // prefix ending at a slash is made in turn: "/h/k/" makes "/h", then "/h/k". An existing
    // folder is accepted, and the final stat checks that the whole path is a directory.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return 0;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

Folders folders_choose(const FolderFacts& facts)
{
    // player_dir starts as the program's folder and keeps it whenever no player folder can be
    // named. An empty data_dir means the data is read relative to the working directory.
    Folders chosen{"", facts.program_dir};
    if (facts.data_beside_program && facts.program_dir_writable)
        return chosen; // a game folder of its own: everything stays together
    if (facts.data_beside_program)
        chosen.data_dir = facts.program_dir;
    else if (!facts.install_data.empty())
        chosen.data_dir = facts.install_data;
    else
        return chosen; // no data anywhere: start-up reports the missing datafile
    std::string own = player_folder(facts);
    if (!own.empty())
        chosen.player_dir = own;
    return chosen;
}

FolderFacts folders_look(const std::string& program_dir)
{
    FolderFacts facts;
    facts.program_dir = with_slash(program_dir);
    facts.program_dir_writable = access(facts.program_dir.c_str(), W_OK) == 0;
    facts.data_beside_program = file_is_regular((facts.program_dir + DATA_FILE).c_str());
    facts.install_data = facts.data_beside_program ? "" : install_data_folder(facts.program_dir);
    facts.xdg_data_home = env_or_empty("XDG_DATA_HOME");
    facts.home = home_folder();
    return facts;
}

int folders_enter(const std::string& program_dir)
{
    const FolderFacts facts = folders_look(program_dir);
    folders = folders_choose(facts);
    const std::string& own = folders.player_dir;
    // When the player's folder is the program's folder, nothing is created and only chdir decides
    // the result.
    const bool separate = own != facts.program_dir;
    if ((!separate || (make_folders(own) && make_folders(own + "replays/"))) && chdir(own.c_str()) == 0)
        return 1;
    std::fprintf(stderr, "krestal: cannot use the folder %s: %s\n", own.c_str(), std::strerror(errno));
    folders.player_dir = with_slash(program_dir);
    if (chdir(folders.player_dir.c_str()) != 0)
        std::fprintf(stderr, "krestal: cannot enter the game folder %s\n", folders.player_dir.c_str());
    return 0;
}

std::string folders_data_path(const char* relative) { return folders.data_dir + relative; }

std::string folders_character_dir(const char* name)
{
    const std::string own = std::string("characters/") + name + "/";
    // With an empty data_dir the bundled characters already lie under the working directory, so
    // the relative folder is returned without looking for the player's own definition file.
    if (folders.data_dir.empty() || file_is_regular((own + name + ".txt").c_str()))
        return own;
    return folders.data_dir + own;
}
