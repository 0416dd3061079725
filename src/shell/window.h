#pragma once
// The window's close button: a request to leave, answered by the loops like ESC.

// Has the window manager's close button call us instead of being ignored.
void window_watch_close_button();
// True once the player asked the window to close; stays true until the program ends.
bool window_close_requested();
// One sleeping wait of the paused loops: resets the period count, then sleeps until the next period.
// False once the window was asked to close, which ends every such wait: `while (held && idle_one_tick())`.
bool idle_one_tick();
