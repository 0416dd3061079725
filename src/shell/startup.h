#pragma once
// Start-up: command line, settings, graphics mode, loading bar, devices, buffers, datafile, colour tables.

struct BITMAP;
struct DATAFILE;

extern int init_done;       // set as the very last step of a successful start-up
extern int error_reported;  // start-up has already shown its own message
extern int progress_count;  // steps of the loading bar drawn so far
extern char datafile_password[9];  // plain only after start-up unscrambled it
extern char marker_file_name[8];
extern char launch_dir[1024]; // where the player started the game, before it moved into its own folder

// Runs the whole start-up; nonzero on success. Every failure has shown its message box.
int start_up(int argc, char** argv);
// One step of the loading bar, showing the last log line under it.
void show_progress();
// The loading bar after n steps with its text line, drawn on target.
void draw_progress(BITMAP* target, int n, const char* text);
extern int datafile_objects_seen; // objects of data/data.dat seen by the loading callback
// Whether the object now loading from data/data.dat steps the bar: the 1st, 17th, 33rd ...
int progress_steps_datafile_object();
// Whether a colour-table position steps the bar: every multiple of 16.
int progress_steps_colour_table(int position);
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
