#pragma once
// Character folders: the definition file grammar, frame sheets and character datafiles, and the character of the game
// being played.
#include <allegro.h>

#include <cstdio>

constexpr int CHARACTER_FRAMES = 15;
// Characters of a definition line that count; the rest of a longer line is dropped.
constexpr int CHARACTER_LINE_MAX = 1023;
constexpr int CHARACTER_SHEET_MAX = 4096;  // largest sheet or frame side, in pixels, that a character may bring
constexpr int CHARACTER_TRANSPARENT = 255; // sheet background and frame separator index
// Room for a path into a character's folder: data folder (up to 1024) + "characters/" + name (127) +
// "/" + a definition value (1023) + room.
constexpr int CHARACTER_PATH_CHARS = 2560;

struct Character {
    char name[128];                   // folder name under characters/
    BITMAP* frames[CHARACTER_FRAMES]; // sheet mode: owned; datafile mode: objects 1..15 of `datafile`
    PALETTE palette;                  // entry 0 always black
    SAMPLE* snd_jump_lo;
    SAMPLE* snd_jump_med;
    SAMPLE* snd_jump_hi;
    SAMPLE* snd_death;
    SAMPLE* snd_edge;
    SAMPLE* snd_greeting;
    SAMPLE* snd_pause;
    SAMPLE* music_sample;
    MIDI* music_midi;
    int from_datafile;  // 1: frames and palette come from `datafile`
    DATAFILE* datafile; // owned, datafile mode only
};

extern Character character; // the character of the running game; reset to "none" between games

// Shows one custom-character problem; tests replace it to capture the two lines.
using CharacterAlertFn = void (*)(const char* line1, const char* line2);
extern CharacterAlertFn character_alert_hook; // default: Allegro's alert box, white on black

// Position after `definition_key` and the spaces and tabs behind it when `line` begins with it; null otherwise.
const char* find_key(const char* definition_key, const char* line);
// Reads one line into buf (CHARACTER_LINE_MAX + 1 bytes), keeping at most CHARACTER_LINE_MAX characters; 0 at the end.
int character_read_line(FILE* f, char* buf);
// 1 when a definition value names a file inside the character's own folder: not absolute, no drive, no "..".
int character_value_is_safe(const char* value);
// The path of the named character's definition file ("<folder>/<name>.txt") into out.
void character_definition_path(const char* name, char* out, int size);
// Ends `text` before its first space, tab, carriage return or line feed.
void cut_value(char* text);
// Shows the "CUSTOM CHARACTER" alert with two lines and an "OK" button.
void character_alert(const char* line1, const char* line2);
// Value of the first line carrying `definition_key` in the definition file of `name`, into `out`; 0 when the file
// or key is missing.
int character_find_value(const char* name, const char* definition_key, char* out, int size);

// Frame 0 of the named character as a new bitmap, its palette and mode (0 sheet, 1 datafile); null when unusable.
BITMAP* character_load_preview(const char* name, int* from_datafile, PALETTE palette);
// Empties every field (frees nothing), then sets the name and mode.
void character_reset(Character& c, const char* name, int from_datafile);
// Fills frames and palette (and the datafile in datafile mode) from the character's folder; 1 on success, 0 on failure.
int character_load_frames(Character& c);
// Frees frames or the datafile and every sound, then resets the record to "none", sheet mode.
void character_free(Character& c);
