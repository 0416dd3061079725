#pragma once
// The one-line text field of the replay dialogs: the save dialog's name and file name, the browser's rename.
// It sits with the other front-end screens because both the after-game dialog and the browser use it.
#include <allegro.h>

// What text_entry returns.
constexpr int TEXT_ENTRY_CONFIRMED = 0;    // ENTER
constexpr int TEXT_ENTRY_CANCELLED = -1;   // ESC, no scratch bitmap, or the window is to close: discard the text
constexpr int TEXT_ENTRY_OTHER_FIELD = -2; // TAB, UP or DOWN: the caller moves to another field
constexpr int TEXT_ENTRY_GOING = 1;        // text_entry_key only: the field stays open

constexpr int TEXT_ENTRY_FIELD_COLOUR = 3; // background of the field
constexpr char TEXT_ENTRY_CURSOR[] = "|";  // shown behind the text

// Characters a field `width` pixels wide takes in font `f`: width / (width of "w") - 2, at most
// size - 1 so the text and its NUL fit a buffer of `size` bytes, never below 0.
int text_entry_capacity(FONT* f, int width, int size);
// Applies one key from the keyboard buffer (readkey's scancode << 8 | ASCII) to `text`, which holds
// at most `capacity` characters: BACKSPACE removes the last one, printable ASCII (32..126) is appended
// while there is room, anything else is ignored. Returns TEXT_ENTRY_GOING or the field's result.
int text_entry_key(char* text, int capacity, int keycode);
// Draws the field: the rectangle (x - 1, y - 1)..(x + width, y + text_height + 2) in the field colour,
// then the text and the cursor through `scratch` (width x text_height + 2), so nothing spills past it.
void text_entry_draw(BITMAP* target, BITMAP* scratch, const char* text, FONT* f, int x, int y, int colour);
// Edits `text` (a buffer of `size` bytes, NUL-terminated) in a field on `target`, presented every
// 20 ms tick, until ENTER (0), TAB, UP or DOWN (-2) or ESC (-1). Text longer than the field allows
// is kept as it is; only appending stops.
int text_entry(BITMAP* target, char* text, int size, int width, FONT* f, int x, int y, int colour);
