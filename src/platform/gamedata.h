#pragma once
// The game's datafile (data/data.dat) by object index, and the run-wide drawing objects made at start-up.
#include <allegro.h>

#include "platform/gamedata_layout.h"

extern DATAFILE* game_data;   // loaded data/data.dat; null before start-up loaded it
extern BITMAP* back_buffer;   // 640x480, every screen is composed here
extern BITMAP* strip_buffer;  // 640x64, the tower scenery's work strip
extern PALETTE front_palette; // the selected character's palette, shown by the front end
extern RGB_MAP rgb_table;
extern COLOR_MAP light_table; // towards black, for translucent darkening
extern int windowed;          // 1 windowed mode, 0 full screen
extern int fun_mode_level;    // 0 none, 1 marker file found, 2 fun mode unlocked
extern int fun_mode;          // -1 while fun mode is on for the run

inline BITMAP* gd_bitmap(int index) { return static_cast<BITMAP*>(game_data[index].dat); }
inline FONT* gd_font(int index) { return static_cast<FONT*>(game_data[index].dat); }
extern char datafile_password[9]; // plain only after build_secrets
extern char marker_file_name[8];  // the fun-mode marker file's name, plain after build_secrets

// Turns the stored forms of the datafile password and marker file name into plain text.
void build_secrets();
// data/data.dat of the working directory, read with the datafile password (build_secrets first);
// `progress` (may be null) is called for every object. Null when it cannot be loaded.
DATAFILE* load_game_datafile(void (*progress)(DATAFILE*));
// back_buffer (640x480) and strip_buffer (640x64) in the current colour depth; 0 when out of memory.
int create_draw_buffers();
// XORs character i of text with scramble_key + i, in place, up to the terminating zero.
void unscramble_text(char* text, unsigned char scramble_key);
// Fills marker_file_name with its stored, scrambled form (lowered again by start-up).
void prepare_marker_file_name();
