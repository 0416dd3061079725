#pragma once
// The animated picture behind the main menu and its option pages, and where the options take effect.
#include <allegro.h>
#include <cstdint>

#include "core/random.h"

struct HighscoreEntry;
struct HighscoreTable;

struct MainScreenState {
    int32_t frame;        // redraws so far
    int32_t logo_variant; // 0..2: title logo frame 47 + variant
    int32_t fun_angle;    // background motion in fun mode, Allegro angle units (256 a turn)
    DecorRandom random;   // the logo's changes; seeded at start-up
};

extern MainScreenState main_screen; // lives for the run: the animations go on where they were

// Copies the saved options into the option items' value records (sliders, Eye Candy, start floor).
void main_screen_take_options();
// The Character item follows the catalogue: its index is the selected entry, its maximum the last.
void main_screen_take_catalogue();
// Paints the main menu picture into back_buffer and applies every option the menus changed.
void main_screen_redraw();
// Releases what the picture keeps between frames.
void main_screen_free();
// Writes the option items' values into options, the catalogue and the menu context (no sound, no
// graphics mode); returns the music volume as it was before.
int32_t main_screen_apply_values();
// Starts the menu music looped at the music volume, when there is a sample and the volume is not 0.
void main_screen_start_music();
void main_screen_stop_music();
// Sets the playing menu music's volume (0..250), when there is a sample.
void main_screen_music_volume(int volume);
// The five entries of a table, one row every text height - 5 pixels below y.
void draw_highscore_table(const HighscoreTable* table, BITMAP* bmp, FONT* f, int x, int y);
// Name left-aligned at x - 30; floor, combo and score right-aligned at x + 80, x + 140 and x + 230.
void draw_highscore_entry(const HighscoreEntry* entry, BITMAP* bmp, FONT* f, int x, int y);
// One row of a results table: the same columns as draw_highscore_entry.
void draw_result_row(BITMAP* bmp, FONT* f, int x, int y, const char* name, uint32_t floor, uint32_t combo,
                     uint32_t score);
// Top-left corner of the 320x240 background window in fun mode, at angle a.
void main_screen_fun_window(int32_t a, int* x, int* y);
