#pragma once
// The replay browser, "SELECT REPLAY": walks the folders of replay files, sorts, deletes and renames
// replays and hands the chosen one to the main loop. It lives beside the replay files because all it
// does is to them (list, peek, load, save in place, delete); its screen is small and its own.
#include <allegro.h>
#include <cstdint>

#include "core/input.h"
#include "core/replay.h"
#include "replay/replay_list.h"

constexpr int BROWSER_X = 120; // where the browser's frame is drawn
constexpr int BROWSER_Y = 40;
constexpr int BROWSER_LIST_HEIGHT = 270;     // pixels of rows in the list box
constexpr int BROWSER_TRACK_HEIGHT = 266;    // pixels of the scroll track the thumb moves in
constexpr int BROWSER_JOYSTICK_REPEAT = 20;  // ticks between two moves while a joystick control is held
constexpr int BROWSER_JOYSTICK_START = 1000; // a control held as the browser opens waits for its release

extern char replay_browser_directory[REPLAY_DIRECTORY_SIZE]; // the folder browsed; "replays" at start, kept for the run

// The list's cursor and scroll position.
struct BrowserView {
    int list_cursor;   // selected entry; 0 on an empty list
    int first_visible; // entry in the top row
    int visible_rows;  // rows the list box shows, at least 1
};

// Where the scroll thumb lies in the track: pixels below the track's top, and its height.
struct BrowserThumb {
    int top;
    int height;
};

// Runs the browser on `directory` (REPLAY_DIRECTORY_SIZE bytes, changed as the player moves) until a
// valid replay is chosen, which is returned for the caller to play and free, or ESC or a close
// request, which return null. Allegro's font is font 45 while it runs.
Replay* replay_browser(Controls* controls, char* directory);
// Draws one frame of the browser at (x, y): the list, its thumb, the sort marker of browser_sort_key
// and the selected replay's values (`selected` null: no valid replay is selected).
void replay_browser_draw(BITMAP* target, const Replay* selected, const ReplayList& list, const BrowserView& view, int x,
                         int y);

// UP: one entry up, scrolling when the cursor leaves the top row. 1 when the cursor moved.
int replay_browser_up(BrowserView* view, int count);
// DOWN: one entry down, scrolling when the cursor leaves the bottom row; on the last entry the view
// shows the last rows. 1 when the cursor moved. Both are safe on an empty list.
int replay_browser_down(BrowserView* view, int count);
// After a scan: a cursor past the list goes back to the first entry, and the view never starts
// below the last full page.
void replay_browser_keep_inside(BrowserView* view, int count);
// The thumb for `count` entries: the visible share of the track, placed by first_visible.
BrowserThumb replay_browser_thumb(const BrowserView& view, int count);
// The sort key a scancode selects (KEY_N, KEY_S, KEY_C, KEY_F), else 0.
int32_t replay_browser_sort_key_for(int scancode);
// One pass of the joystick repeat: 1 when a held control acts now. `delay` counts passes to wait.
int replay_browser_joystick_step(int* delay, int held);
// `path` made the browsed folder (absolute, without "." and ".."); 0 and `directory` unchanged when
// the result would not fit REPLAY_DIRECTORY_SIZE bytes (never cut short: a shorter path names another folder).
int replay_browser_enter(char* directory, const char* path);
// The folder part (up to its last "/") of a path the file selector returned; 0 and `directory`
// unchanged when it has none or it would not fit.
int replay_browser_take_selection(char* directory, const char* selected);
