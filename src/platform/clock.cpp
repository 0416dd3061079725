#include "platform/clock.h"

#include "platform/input_script.h"
#include "platform/present.h"

#include <allegro.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

TickClock tick_clock;

namespace {

// The timer thread signals every period so waiting loops can sleep instead of spinning.
std::mutex tick_mutex;
std::condition_variable tick_signal;

void tick_tock()
{
    tick_clock.tick_requests.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(tick_mutex);
    tick_signal.notify_all();
}
END_OF_FUNCTION(tick_tock)

void second_tick()
{
    tick_clock.frames_last_second.store(tick_clock.frames_this_second.load());
    tick_clock.frames_this_second.store(0);
    tick_clock.ticks_last_second.store(tick_clock.ticks_this_second.load());
    tick_clock.ticks_this_second.store(0);
}
END_OF_FUNCTION(second_tick)

} // namespace

void install_timers()
{
    install_timer();
    install_int(second_tick, 1000);
    tick_clock.frames_this_second = 0;
    tick_clock.frames_last_second = 0;
    tick_clock.tick_requests = 0;
    install_int(tick_tock, 20);
}

void wait_for_tick(int above)
{
    std::unique_lock<std::mutex> lock(tick_mutex);
    // The timer thread signals under this lock, so no signal falls between the look at the count and
    // the wait; the timeout only guards the game against a timer that stopped altogether.
    while (tick_clock.tick_requests.load(std::memory_order_relaxed) <= above)
        tick_signal.wait_for(lock, std::chrono::milliseconds(100));
    lock.unlock();
    present_tick();
    input_script_tick();
}
