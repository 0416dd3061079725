#include "platform/window.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <allegro.h>
#include <xalleg.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"

#include "window_icon.h"

// The library's X11 window icon (XPM data, read when the window is created); no header declares it.
extern "C" void* allegro_icon;

void (*window_shut_down)();
int window_scale_choice = 0;
int (*window_desktop_size)(int* width, int* height) = get_desktop_resolution;

namespace {

// Set from Allegro's event thread or a signal handler, read by the loops of the main thread.
// Lock-free atomics are the only shared state a signal handler may touch.
std::atomic<bool> close_requested{false};
std::atomic<int> signal_received{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "signal handlers may only store to lock-free atomics");

constexpr int LEAVE_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

void on_close_button() { close_requested.store(true); }
END_OF_FUNCTION(on_close_button)

void on_leave_signal(int number)
{
    signal_received.store(number);
    close_requested.store(true);
}

// A graphics mode and the place of the picture in it.
struct Mode {
    int card;
    PresentLayout layout;
    bool over_desktop; // a window the size of the desktop, made full screen by the window manager
};

// The desktop's size, or 0 x 0 when it cannot be told.
void desktop_size(int& w, int& h)
{
    w = h = 0;
    if (!window_desktop_size || window_desktop_size(&w, &h) != 0 || w <= 0 || h <= 0)
        w = h = 0;
}

// The window at the chosen scale; full screen over the desktop at its own resolution. Only when the
// desktop's size is unknown does full screen fall back to a 640x480 mode of the monitor.
Mode mode_for(bool fullscreen)
{
    int w, h;
    desktop_size(w, h);
    if (!fullscreen)
        return {GFX_AUTODETECT_WINDOWED, present_layout(w, h, window_scale_choice, false), false};
    if (w == 0)
        return {GFX_AUTODETECT, {PRESENT_W, PRESENT_H, 1, 0, 0}, false};
    return {GFX_AUTODETECT_WINDOWED, present_layout(w, h, 0, true), true};
}

// Asks the window manager to show the window over the whole desktop, without frame, at 0,0.
void cover_desktop()
{
    XLOCK();
    Display* d = _xwin.display;
    Window w = _xwin.window;
    if (d && w) {
        XMoveWindow(d, w, 0, 0);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // add
        e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
        e.xclient.data.l[3] = 1; // from an application
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(d);
    }
    XUNLOCK();
}

int set_mode_logged(bool fullscreen, SetGfxMode set_mode)
{
    write_log("%s", fullscreen ? "Switching to fullscreen (640x480)" : "Switching to window (640x480)");
    if (window_set_mode(fullscreen, set_mode))
        return 1;
    write_log(" *** failed");
    return 0;
}

// Without any screen nothing can be drawn: the program ends the way a failed start-up does.
[[noreturn]] void lose_screen()
{
    present_give_back_display();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("Failed to set graphics mode.");
    if (window_shut_down)
        window_shut_down();
    std::exit(1);
}

void publish_icon(Display* display, Window window)
{
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(WINDOW_ICON_ARGB),
                    sizeof WINDOW_ICON_ARGB / sizeof WINDOW_ICON_ARGB[0]);
}

// The process and the machine it runs on, as a desktop needs them to end a game that stopped
// answering (it kills _NET_WM_PID only when WM_CLIENT_MACHINE names its own host).
void publish_owner(Display* display, Window window)
{
    const long pid = getpid(); // format 32 properties travel as longs through Xlib
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    XChangeProperty(display, window, pid_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return;
    char* names[] = {host};
    XTextProperty machine;
    if (!XStringListToTextProperty(names, 1, &machine))
        return;
    XSetWMClientMachine(display, window, &machine);
    XFree(machine.value);
}

// The game is played with keys alone: over its windows the pointer is a 1x1 cursor whose one pixel
// is masked out. Made once; the display lasts as long as the program.
Cursor pointer_blank = None;

void hide_pointer(Display* display, Window window)
{
    if (pointer_blank == None) {
        const char bits[1] = {0};
        Pixmap empty = XCreateBitmapFromData(display, window, bits, 1, 1);
        XColor black = {};
        pointer_blank = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
        XFreePixmap(display, empty);
    }
    XDefineCursor(display, window, pointer_blank);
}

// The desktop's arrow, for the one screen that takes the mouse.
void show_arrow(Display* display, Window window)
{
    static Cursor arrow = None;
    if (arrow == None)
        arrow = XCreateFontCursor(display, XC_left_ptr);
    XDefineCursor(display, window, arrow);
}

} // namespace

void window_prepare_identity()
{
    xwin_set_window_name("krestal", "Krestal");
    allegro_icon = const_cast<char**>(WINDOW_ICON_XPM);
}

void window_publish_properties()
{
    if (!_xwin.display || _xwin.wm_window == None)
        return;
    XLOCK();
    publish_icon(_xwin.display, _xwin.wm_window);
    publish_owner(_xwin.display, _xwin.wm_window);
    // The picture is drawn into a window of its own inside the managed one (or over the whole screen).
    hide_pointer(_xwin.display, _xwin.wm_window);
    if (_xwin.window != None)
        hide_pointer(_xwin.display, _xwin.window);
    XFlush(_xwin.display);
    XUNLOCK();
}

void window_show_pointer(bool shown)
{
    if (!_xwin.display || _xwin.wm_window == None)
        return;
    XLOCK();
    for (Window w : {_xwin.wm_window, _xwin.window})
        if (w != None)
            (shown ? show_arrow : hide_pointer)(_xwin.display, w);
    XFlush(_xwin.display);
    XUNLOCK();
}

void window_watch_close_button()
{
    LOCK_FUNCTION(on_close_button);
    set_close_button_callback(on_close_button);
}

void window_watch_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_leave_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes resume: the request is answered at the next tick, not mid-write.
    action.sa_flags = SA_RESTART;
    for (int number : LEAVE_SIGNALS)
        sigaction(number, &action, nullptr);
}

bool window_close_requested() { return close_requested.load(); }

int window_signal_received() { return signal_received.load(); }

bool idle_one_tick()
{
    tick_clock.tick_requests = 0;
    wait_for_tick();
    return !window_close_requested();
}

int window_largest_scale()
{
    int w, h;
    desktop_size(w, h);
    return present_largest_window_scale(w, h);
}

int window_set_mode(bool fullscreen, SetGfxMode set_mode)
{
    const Mode mode = mode_for(fullscreen);
    const PresentLayout& l = mode.layout;
    present_give_back_display();
    // The display takes the desktop's true colours when it has them: the present step converts the
    // picture itself, faster than the library would. Everything else the game draws stays 8-bit.
    const int desktop_depth = desktop_color_depth();
    const bool true_colour = desktop_depth == 24 || desktop_depth == 32;
    set_color_depth(true_colour ? 32 : 8);
    int refused = set_mode(mode.card, l.window_w, l.window_h, 0, 0);
    if (refused && true_colour) {
        set_color_depth(8);
        refused = set_mode(mode.card, l.window_w, l.window_h, 0, 0);
    }
    set_color_depth(8);
    if (refused)
        return 0;
    if (l.window_w != PRESENT_W || l.window_h != PRESENT_H)
        write_log(" %dx%d, the picture %d times as large at %d,%d", l.window_w, l.window_h, l.scale, l.x, l.y);
    if (mode.over_desktop && screen)
        cover_desktop();
    present_take_display(l);
    return 1;
}

int window_switch_mode(int32_t* fullscreen, SetGfxMode set_mode)
{
    const bool to_fullscreen = *fullscreen != 0;
    int switched = set_mode_logged(to_fullscreen, set_mode);
    bool now_fullscreen = to_fullscreen;
    if (!switched) {
        now_fullscreen = !to_fullscreen;
        if (!set_mode_logged(now_fullscreen, set_mode))
            lose_screen();
    }
    windowed = now_fullscreen ? 0 : 1;
    if (!switched)
        *fullscreen = now_fullscreen ? -1 : 0;
    // A new mode starts with Allegro's defaults: the game keeps running in the background and
    // keeps its close button.
    set_display_switch_mode(SWITCH_BACKGROUND);
    window_watch_close_button();
    window_publish_properties();
    set_palette(front_palette);
    return switched;
}
