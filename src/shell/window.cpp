#include "shell/window.h"

#include <allegro.h>
#include <xalleg.h>
#include <X11/Xatom.h>

#include <atomic>

#include "window_icon.h"

// The library's X11 window icon (XPM data, read when the window is created); no header declares it.
extern "C" void* allegro_icon;

namespace {

// Set from Allegro's event thread, read by the loops of the main thread.
std::atomic<bool> close_requested{false};

void on_close_button() { close_requested.store(true); }
END_OF_FUNCTION(on_close_button)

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
