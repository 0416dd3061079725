#pragma once
// Requests to leave the game from outside it: the window's close button, and SIGTERM, SIGINT and
// SIGHUP. The loops answer both like ESC and leave through the normal shutdown.

// Has the window manager's close button call us instead of being ignored.
void window_watch_close_button();
// Has SIGTERM, SIGINT and SIGHUP request the close instead of ending the process where it stands.
void window_watch_signals();
// True once the window was asked to close or the process to end; stays true until the program ends.
bool window_close_requested();
// The signal that requested the close, or 0 when none did.
int window_signal_received();
// One sleeping wait of the paused loops: resets the period count, then sleeps until the next period.
// False once the window was asked to close, which ends every such wait: `while (held && idle_one_tick())`.
bool idle_one_tick();
