#pragma once
// krestal.ini: the settings that came after tower.cfg, as text in [sections] of "key = value" lines.
// Sections and keys this build does not know are kept when it rewrites the file.

constexpr char INI_FILE_NAME[] = "krestal.ini"; // in the player's folder, beside tower.cfg
constexpr int INI_FILE_MAX_BYTES = 16384;       // a larger file is taken as damaged
constexpr int INI_SCALE_FITS = 0;               // display scale: the largest whole scale that fits
constexpr int INI_SCALE_MAX = 8;                // the largest whole scale that may be chosen

struct IniDisplay {
    int scale; // INI_SCALE_FITS, or a whole scale of the picture 1..INI_SCALE_MAX
};

struct IniSettings {
    IniDisplay display; // [display]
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
// Aims load and save at another file (tests); null restores INI_FILE_NAME.
void ini_set_path(const char* path);
