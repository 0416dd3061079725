#pragma once
// Start-up: command line, settings, graphics mode, loading bar, devices, buffers, datafile, colour tables.

struct BITMAP;
struct DATAFILE;

extern int init_done;         // set as the very last step of a successful start-up
extern int error_reported;    // start-up has already shown its own message
extern int progress_count;    // steps of the loading bar drawn so far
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
