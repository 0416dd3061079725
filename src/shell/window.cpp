#include "shell/window.h"

#include <allegro.h>
#include <xalleg.h>
#include <X11/Xatom.h>

#include <atomic>
#include <cstdlib>

#include "shell/gamedata.h"
#include "shell/log.h"
#include "shell/clock.h"
#include "shell/shutdown.h"

#include "window_icon.h"

// The library's X11 window icon (XPM data, read when the window is created); no header declares it.
extern "C" void* allegro_icon;

namespace {

// Set from Allegro's event thread, read by the loops of the main thread.
std::atomic<bool> close_requested{false};

void on_close_button() { close_requested.store(true); }
END_OF_FUNCTION(on_close_button)

struct Mode {
    int card;
    const char* log_line;
};
const Mode WINDOW_MODE = {GFX_AUTODETECT_WINDOWED, "Switching to window (640x480)"};
const Mode FULLSCREEN_MODE = {GFX_AUTODETECT, "Switching to fullscreen (640x480)"};

int set_mode_logged(const Mode& mode, SetGfxMode set_mode)
{
    write_log("%s", mode.log_line);
    if (set_mode(mode.card, 640, 480, 0, 0) == 0)
        return 1;
    write_log(" *** failed");
    return 0;
}

// Without any screen nothing can be drawn: the program ends the way a failed start-up does.
[[noreturn]] void lose_screen()
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("Failed to set graphics mode.");
    shut_down();
    std::exit(1);
}

} // namespace

void window_prepare_identity()
{
    xwin_set_window_name("krestal", "Krestal");
    allegro_icon = const_cast<char**>(WINDOW_ICON_XPM);
}

void window_publish_icon()
{
    if (!_xwin.display || _xwin.wm_window == None)
        return;
    XLOCK();
    Atom icon = XInternAtom(_xwin.display, "_NET_WM_ICON", False);
    XChangeProperty(_xwin.display, _xwin.wm_window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(WINDOW_ICON_ARGB),
                    sizeof WINDOW_ICON_ARGB / sizeof WINDOW_ICON_ARGB[0]);
    XFlush(_xwin.display);
    XUNLOCK();
}

void window_watch_close_button()
{
    LOCK_FUNCTION(on_close_button);
    set_close_button_callback(on_close_button);
}

bool window_close_requested() { return close_requested.load(); }

bool idle_one_tick()
{
    tick_clock.tick_requests = 0;
    wait_for_tick();
    return !window_close_requested();
}

int window_switch_mode(int32_t* fullscreen, SetGfxMode set_mode)
{
    const bool to_fullscreen = *fullscreen != 0;
    int switched = set_mode_logged(to_fullscreen ? FULLSCREEN_MODE : WINDOW_MODE, set_mode);
    bool now_fullscreen = to_fullscreen;
    if (!switched) {
        now_fullscreen = !to_fullscreen;
        if (!set_mode_logged(now_fullscreen ? FULLSCREEN_MODE : WINDOW_MODE, set_mode))
            lose_screen();
    }
    windowed = now_fullscreen ? 0 : 1;
    if (!switched)
        *fullscreen = now_fullscreen ? -1 : 0;
    // A new mode starts with Allegro's defaults: the game keeps running in the background and
    // keeps its close button.
    set_display_switch_mode(SWITCH_BACKGROUND);
    window_watch_close_button();
    set_palette(front_palette);
    return switched;
}
