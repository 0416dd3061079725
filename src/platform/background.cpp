// A background manager for the library: its background functions called every 10 ms from one thread
// that sleeps in between, held back while the library asks for its "interrupts" to be disabled.
#include "platform/background.h"

#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

// The X11 driver's reading of its window's events; exported by the library, declared by no header.
extern "C" void _xwin_handle_input();

namespace {

constexpr auto ROUND = std::chrono::milliseconds(10); // the library's own thread calls its functions this often

std::mutex mutex;
std::condition_variable wake; // a round may start: interrupts enabled again, or stopping
std::vector<bg_func> functions;
// Made once and never destroyed: a joinable thread left at the program's end must not end it.
std::thread& worker = *new std::thread;
bool stopping = false;
int disabled = 0;      // nested disable_interrupts calls not yet enabled again
bool in_round = false; // the functions of a round are running

void rounds()
{
    std::unique_lock<std::mutex> lock(mutex);
    auto next = std::chrono::steady_clock::now() + ROUND;
    while (!stopping) {
        wake.wait_until(lock, next, [] { return stopping; });
        if (stopping)
            break;
        wake.wait(lock, [] { return stopping || disabled == 0; });
        if (stopping)
            break;
        next = std::max(next + ROUND, std::chrono::steady_clock::now());
        const std::vector<bg_func> now = functions;
        // As in the library's own manager, a round only waits for interrupts to be enabled; its
        // functions run unlocked, since they may disable and enable interrupts themselves.
        in_round = true;
        lock.unlock();
        for (bg_func f : now)
            f(1);
        lock.lock();
        in_round = false;
        wake.notify_all();
    }
}

int start()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (worker.joinable())
        return 0; // already running: the library may ask again
    stopping = false;
    disabled = 0;
    functions.clear();
    worker = std::thread(rounds);
    return 0;
}

void stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
    functions.clear();
}

int add(bg_func f)
{
    std::lock_guard<std::mutex> lock(mutex);
    functions.push_back(f);
    return 0;
}

// Once removed, a function runs no more: a round already running is waited for (unless it is the
// caller's own).
int remove(bg_func f)
{
    std::unique_lock<std::mutex> lock(mutex);
    functions.erase(std::remove(functions.begin(), functions.end(), f), functions.end());
    if (std::this_thread::get_id() != worker.get_id())
        wake.wait(lock, [] { return !in_round; });
    return 0;
}

void enable()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (disabled > 0)
            disabled--;
    }
    wake.notify_all();
}

void disable()
{
    std::lock_guard<std::mutex> lock(mutex);
    disabled++;
}

int is_disabled()
{
    std::lock_guard<std::mutex> lock(mutex);
    return disabled;
}

bg_manager sleeping_manager = {1, start, stop, add, remove, enable, disable, is_disabled};

// What the X11 driver gave the library's manager at allegro_init: its window's events, read.
void read_window_events(int) { _xwin_handle_input(); }

} // namespace

void background_take_over()
{
    if (_unix_bg_man != &_bg_man_pthreads)
        return;
    _bg_man_pthreads.exit();
    _unix_bg_man = &sleeping_manager;
    start();
    add(read_window_events);
    // Registered after allegro_init's own exit handler, so run before it: the window's events are no
    // longer read by the time the library closes its connection to the X server.
    std::atexit(background_give_back);
}

void background_give_back() { remove(read_window_events); }
