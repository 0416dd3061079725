#pragma once
// The game's window: its name and icon on the desktop, and its close button, a request to leave
// answered by the loops like ESC.

// Names the window's class after the game ("krestal", "Krestal", as the desktop entry expects) and
// gives it the game's icon. Runs before allegro_init, which creates the window with both.
void window_prepare_identity();
// Adds the icon in the form today's desktops read (the _NET_WM_ICON property) once the window exists.
void window_publish_icon();
// Has the window manager's close button call us instead of being ignored.
void window_watch_close_button();
// True once the player asked the window to close; stays true until the program ends.
bool window_close_requested();
