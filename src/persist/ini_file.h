#pragma once
// krestal.ini: the settings that came after tower.cfg, as text in [sections] of "key = value" lines.
// Sections and keys this build does not know are kept when it rewrites the file.

#include <string>

constexpr char INI_FILE_NAME[] = "krestal.ini"; // in the player's folder, beside tower.cfg
constexpr int INI_FILE_MAX_BYTES = 16384;       // a larger file is taken as damaged
constexpr int INI_SCALE_FITS = 0;               // display scale: the largest whole scale that fits
constexpr int INI_SCALE_MAX = 8;                // the largest whole scale that may be chosen

struct IniDisplay {
    int scale; // INI_SCALE_FITS, or a whole scale of the picture 1..INI_SCALE_MAX
};

// Whether a finished game goes to the leaderboard.
constexpr int INI_SEND_ASK = 0;    // the after-game menu offers it
constexpr int INI_SEND_ALWAYS = 1; // sent as the game ends
constexpr int INI_SEND_NEVER = 2;  // never offered
constexpr int INI_URL_MAX = 256;   // characters of a server address

struct IniLeaderboard {
    std::string server;  // "http://..." or "https://..."; empty: the game never uses the network
    int send;            // INI_SEND_ASK, INI_SEND_ALWAYS or INI_SEND_NEVER
    std::string ca_file; // certificates to trust instead of the system's; empty: the system's
};

struct IniSettings {
    IniDisplay display;         // [display]
    IniLeaderboard leaderboard; // [leaderboard]
};

extern IniSettings ini_settings; // read at start-up; a changed setting is written with ini_save

// Every setting at its default.
void ini_set_defaults(IniSettings* settings);
// Reads krestal.ini into ini_settings. A missing, unreadable or oversized file gives the defaults, a
// missing or damaged value its own default (a damaged one is logged); never fails.
void ini_load();
// Rewrites krestal.ini whole from ini_settings, keeping the other sections and keys of the old file,
// through a temporary file and one rename: a failed save leaves the old file as it was. 0, or -1.
int ini_save();
// Plain decimal digits making a number from lowest to highest, into *out; false for anything else,
// *out untouched. Values stored in the file, and those typed for them, are read this way.
bool ini_parse_whole(const char* text, int lowest, int highest, int* out);
// True for a server address the game may talk to: "http://" or "https://" and a host, at most
// INI_URL_MAX characters, none of them a space or a control character.
bool ini_url_valid(const std::string& url);
// Aims load and save at another file (tests); null restores INI_FILE_NAME.
void ini_set_path(const char* path);
