#pragma once
// The menu engine and the static tables of every menu: items with a caption, three action codes and a value.
#include <allegro.h>
#include <cstdint>

#include "core/input.h"

// Item flags.
constexpr uint32_t MI_CURSOR = 0x01;  // the item under the cursor; exactly one per menu after a reset
constexpr uint32_t MI_SLIDER = 0x02;  // value: MenuSlider
constexpr uint32_t MI_YESNO = 0x04;   // value: int32_t, 0 "NO", anything else "YES"
constexpr uint32_t MI_CHOICE = 0x08;  // value: MenuChoice
constexpr uint32_t MI_ICONS = 0x10;   // value: MenuRange, shown as three datafile sprites from icon_base
constexpr uint32_t MI_PREVIEW = 0x20; // value: MenuPreview
constexpr uint32_t MI_KEY = 0x40;     // value: int32_t Allegro key code
constexpr uint32_t MI_END = 0x80;     // the last item of a menu

// Action codes. The engine performs the value edits, submenus and key capture itself; every code
// marked "caller" ends the run and is returned.
constexpr int MC_NONE = 0;
constexpr int MC_START = 101;        // caller
constexpr int MC_SUBMENU = 103;      // value: the first item of the submenu
constexpr int MC_INSTRUCTIONS = 104; // caller
constexpr int MC_RETURN_105 = 105;   // caller
constexpr int MC_EXIT = 107;         // caller
constexpr int MC_BACK = 108;         // caller: leaves the current menu
constexpr int MC_SLIDER_UP = 109;
constexpr int MC_SLIDER_DOWN = 110;
constexpr int MC_DEC = 111; // also 118 and 120: first field - 1, not below 0
constexpr int MC_DEC_FLOOR = 118;
constexpr int MC_DEC_CHARACTER = 120;
constexpr int MC_CHOICE_NEXT = 112;
constexpr int MC_TOGGLE = 113; // 0 becomes -1, anything else 0
constexpr int MC_CAPTURE_KEY = 114;
constexpr int MC_INC_FLOOR = 119; // also 121: first field + 1, not above the second
constexpr int MC_INC_CHARACTER = 121;
constexpr int MC_LOAD_REPLAY = 122;  // caller
constexpr int MC_SAVE_REPLAY = 123;  // caller
constexpr int MC_WATCH_REPLAY = 124; // caller
constexpr int MC_SEND_BOARD = 125;   // caller

constexpr int MENU_CAPTION_SIZE = 128;
constexpr int MENU_TEXT_SIZE = 256; // room for any item text: caption, separator and a value
constexpr int MENU_CHOICE_NAMES = 9;
constexpr int MENU_REPEAT_PASSES = 40; // a held control acts again every 40 passes (0.8 s)

struct MenuItem {
    char caption[MENU_CAPTION_SIZE];
    int32_t select_code; // JUMP or ENTER
    int32_t left_code;
    int32_t right_code;
    uint32_t flags;
    void* value; // by the flags above; a submenu's first item for MC_SUBMENU; else null
};

struct MenuSlider {
    int32_t value, min, max, step;
};

struct MenuChoice {
    int32_t index;
    int32_t count; // names in use, at most MENU_CHOICE_NAMES
    const char* names[MENU_CHOICE_NAMES];
};

struct MenuRange {
    int32_t value, max;
};

struct MenuPreview {
    int32_t value, max; // catalogue index and the last index
    BITMAP* picture;    // null shows nothing
    PALETTE palette;    // made the current palette and front_palette whenever the item is drawn
};

// The one context shared by every menu of the program.
struct Menu {
    FONT* font;
    int32_t line_height;     // text_height of font, set by every reset
    Controls* menu_controls; // the menus' own default keys (the run-wide menu_controls in the game)
    BITMAP* cursor_sprite;   // drawn left of the item under the cursor
    int32_t cursor;          // index of the item under the cursor: read when a menu starts, written by every step
    DATAFILE* data;          // source of the MI_ICONS sprites
    int32_t icon_base;       // datafile index of the first of the three MI_ICONS sprites
    bool esc_down = false;   // ESC as the last step read it: the held check of that pass uses the same
};

extern Menu menu_context; // set up by the main loop, shared by all menus for the run

// The menu tree. Option values live in the records below; "Fullscreen", "ReJump" and the key
// items point straight into options and player_controls.
extern MenuItem menu_main[];
extern MenuItem menu_options[];
extern MenuItem menu_game_options[];
extern MenuItem menu_gfx_options[];
extern MenuItem menu_sound_options[];
extern MenuItem menu_controls_page[];
extern MenuItem menu_after_game[];
extern MenuItem menu_after_game_board[]; // the after-game menu when a leaderboard is set; its item
                                         // AFTER_GAME_BOARD_ITEM's caption says whether the game was sent
constexpr int AFTER_GAME_BOARD_ITEM = 3;

extern MenuSlider menu_sound_slider; // 0..250 in steps of 25, copied into options by the main screen
extern MenuSlider menu_music_slider;
extern MenuChoice menu_eye_candy;   // "Lots", "Some", "None"
extern MenuChoice menu_window_size; // "Auto", "1x", "2x", ... up to the largest window that fits
extern MenuPreview menu_character;  // catalogue index of the chosen character
extern MenuRange menu_start_floor;  // start floor and the highest one unlocked

// Gives the Eye Candy choice its three names and index 0.
void menu_init_choices();
// Clears MI_CURSOR up to the MI_END item, sets it on item `index` and takes the font's line height.
void menu_reset(MenuItem* items, Menu* menu, int index);
// The item's text as the menu shows it; out holds MENU_TEXT_SIZE bytes.
void menu_item_text(const MenuItem* item, char* out);
// Draws every item, the cursor sprite, icons and preview at (x, y).
void menu_draw(BITMAP* target, MenuItem* items, Menu* menu, int x, int y);
// Draws once and reads the input once (none when controls is null): moves the cursor, returns
// the action code of the input and sets *value to the cursor item's value.
int menu_step(BITMAP* target, MenuItem* items, Menu* menu, const Controls* controls, int x, int y, void** value);
// Runs a menu at 50 passes a second until a caller's code; returns it. The redraw callback paints
// the picture behind the menu (null clears the target). A close request returns the last item's
// select code, as ESC held would.
int menu_run(MenuItem* items, Menu* menu, Controls* player, BITMAP* target, void (*redraw)(), int x, int y);

// Performs a value-editing code on `value`; 1 when the code is one of them, else 0 (nothing changed).
int menu_edit_value(int code, void* value);
// 1 for the codes that end a run and go back to its caller.
int menu_code_for_caller(int code);
// One pass of the repeat control: `held` when any control but PAUSE, or ESC, is down. Returns 1
// when the next pass accepts input.
int menu_repeat(int* counter, int held);
// The key code a capture takes from the key array: the highest code down, ESC standing for the
// binding already held; 0 while nothing is down.
int menu_capture_scan(const volatile char* keys, int held);
