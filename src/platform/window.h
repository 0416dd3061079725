#pragma once
// The game's window: its name, icon and owner on the desktop, no pointer over it, its close button
// and switching between the window and full screen. The close button and SIGTERM, SIGINT and SIGHUP
// are requests to leave, answered by the loops like ESC, through the normal shutdown.
#include <cstdint>

// What a lost screen runs before the program ends: the shell's shut-down, given at start-up.
extern void (*window_shut_down)();

// Names the window's class after the game ("krestal", "Krestal", as the desktop entry expects) and
// gives it the game's icon. Runs before allegro_init, which creates the window with both.
void window_prepare_identity();
// Sets what the desktop reads from the window beyond its class: the icon in the form today's desktops
// read (_NET_WM_ICON), the process id and host name (_NET_WM_PID, WM_CLIENT_MACHINE) that let it end
// a game that stopped answering, and a blank pointer over the picture. Allegro may make its windows
// anew with each graphics mode: runs after every mode that was set.
void window_publish_properties();
// The desktop's own pointer over the window while `shown` (a screen that takes the mouse), else none.
void window_show_pointer(bool shown);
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

// Allegro's set_gfx_mode, or a stand-in with its signature.
using SetGfxMode = int (*)(int card, int w, int h, int v_w, int v_h);

extern int window_scale_choice; // the window's scale: 0 the largest that fits (platform/present.h)
// The desktop's size as get_desktop_resolution tells it (0 when told), or a test's stand-in.
extern int (*window_desktop_size)(int* width, int* height);
// The largest window scale the desktop takes (platform/present.h); 1 when its size cannot be told.
int window_largest_scale();
// Sets the window at window_scale_choice, or full screen: a window as large as the desktop, shown over
// it by the window manager, so the monitor keeps its mode (a 640x480 mode of the monitor only when the
// desktop's size cannot be told). The picture then goes on the new display (platform/present.h).
// 1 on success; 0 when the mode is refused.
int window_set_mode(bool fullscreen, SetGfxMode set_mode);
// Switches to full screen (nonzero) or the window and sets front_palette. When the new mode is
// refused, the mode that was left is set again, `*fullscreen` follows it, and 0 is returned (1 on
// success). When not even that mode can be set, the program ends with a message box.
int window_switch_mode(int32_t* fullscreen, SetGfxMode set_mode);
