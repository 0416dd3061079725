#include "shell/window.h"

#include <allegro.h>

#include <atomic>
#include <csignal>

#include "shell/clock.h"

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

} // namespace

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
