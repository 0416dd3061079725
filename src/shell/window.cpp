#include "shell/window.h"

#include <allegro.h>

#include <atomic>

#include "shell/clock.h"

namespace {

// Set from Allegro's event thread, read by the loops of the main thread.
std::atomic<bool> close_requested{false};

void on_close_button() { close_requested.store(true); }
END_OF_FUNCTION(on_close_button)

} // namespace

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
