#pragma once
// The window's close button: a request to leave, answered by the loops like ESC.

// Has the window manager's close button call us instead of being ignored.
void window_watch_close_button();
// True once the player asked the window to close; stays true until the program ends.
bool window_close_requested();
