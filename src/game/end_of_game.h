#pragma once
// After a recorded game: the highscore initials entry, the fun-mode picture and the start-floor unlock.
#include <cstdint>

#include "core/input.h"

struct Game;
struct PlayView;

// The hidden fun mode's key: a game ending on this floor, saved as "replays/funmode.krp" under this
// player name (any letter case), unlocks fun mode once the marker file is there.
constexpr int32_t FUN_MODE_FLOOR = 37;
constexpr char FUN_MODE_NAME[] = "YAY";

// What initials are made of; the last sign (0xA4, drawn by the title font as a step back) steps back.
constexpr char INITIALS_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ .#!\xA4";
constexpr int INITIALS_SIGNS = 31;
constexpr int INITIALS_BACK = 30; // position of the step-back sign
constexpr int INITIALS_ENTERING = 20;
constexpr int INITIALS_LAST = 19; // the third letter is in; the entry ends 18 ticks later
constexpr int HIGHEST_START_LEVEL = 9;

// The initials entry between ticks.
struct InitialsEntry {
    char letters[3]; // each one character; the one at index shows the cursor
    int index;       // letter being edited, 0..2, or 3 when all three are in
    int cursor;      // position in INITIALS_ALPHABET
    int delay;       // ticks before held controls act again
    int state;       // INITIALS_ENTERING, then counts down from INITIALS_LAST to 0, which ends the entry
};

// What a player holds during one tick of the entry.
struct InitialsHeld {
    InputBits bits; // the controls as polled
    bool del;
    bool backspace;
};

// Letters ".", ".", ".", index, cursor and delay 0, entering.
InitialsEntry initials_start();
// A key typed while entering (character code, low byte): lower-case letters are taken as capitals,
// capitals, "." and "!" as they are; the step-back sign is never typed. Other keys change nothing.
void initials_type(InitialsEntry& e, int c);
// The rest of one tick: held controls (when no delay is running), release, the letter under the
// cursor, the final countdown.
void initials_tick(InitialsEntry& e, const InitialsHeld& held);
// The three letters as a name of 8 bytes, zero behind them.
void initials_name(const InitialsEntry& e, char name[8]);
// "SCORE ", " FLOOR ", " COMBO" for the tables in `qualifies` (bits 1, 2, 4), the rest empty.
void end_of_game_title(int qualifies, char* out, int size);
// The start level a game ending on `floor` unlocks over `max_start_floor`, or -1 when none.
int end_of_game_unlock(int32_t max_start_floor, int32_t floor);

// The end-of-game screens of a recorded game outside fun mode: initials when a table qualifies, then
// the settings save, then the unlock screen when a new start floor was reached. Nothing otherwise.
void end_of_game_screens(Game& game, PlayView& view);
// The slide-in of the initials panel and the entry; fills `name` (8 bytes).
void enter_initials(Game& game, PlayView& view, int qualifies, char name[8]);
