#pragma once
// Keys fed by tick number, for tests: with KRESTAL_INPUT_SCRIPT naming a file, every 20 ms tick reads
// the commands appended to it and presses and releases keys through the keyboard driver's own entry
// points, so the loops see them exactly as typed keys. It also reports, in the same file name with
// ".out" added, every change of the key state each tick saw (typed or scripted) and every command it
// finished, so a test knows the game took a key instead of guessing from the time. Off unless asked.
#include <string>

// One command of the script: "press KEY TICKS", "down KEY", "up KEY", "wait TICKS".
struct InputCommand {
    enum Kind { PRESS, DOWN, UP, WAIT } kind = WAIT;
    int scancode = 0;     // Allegro's KEY_ code; 0 for WAIT
    int ticks = 0;        // how long PRESS holds the key, how long WAIT waits
    bool capital = false; // a capital letter: typed as its capital, as with Shift held
};

// Allegro's KEY_ code of a key named as xdotool names it ("Return", "space", "Left", "a", "A", "F1",
// ...); 0 for a name not known.
int input_script_scancode(const std::string& name);
// The name a scancode is reported under (the same names), or "key<code>" for one without a name.
std::string input_script_key_name(int scancode);
// Reads one command line; false (and `*out` untouched) for a line that is not a command.
bool input_script_parse(const std::string& line, InputCommand* out);
// Runs once per 20 ms period, after the wait: reads new commands, moves the script on by one tick and
// reports what changed. Does nothing unless KRESTAL_INPUT_SCRIPT was set at the first call.
void input_script_tick();
