#pragma once
// The timer counters shared with Allegro's timer thread, and the pacing of every timed loop.
#include <atomic>

struct TickClock {
    std::atomic<int> tick_requests{0};     // 20 ms periods since the loop last reset it
    std::atomic<int> ticks_this_second{0}; // play ticks in the current second
    std::atomic<int> ticks_last_second{0};
    std::atomic<int> frames_this_second{0}; // frames drawn in the current second
    std::atomic<int> frames_last_second{0};
};

extern TickClock tick_clock; // run-wide, written by the timer callbacks

// Installs Allegro's timer module and the 20 ms and 1 s callbacks.
void install_timers();
// Sleeps until tick_requests exceeds `above` (0: the next 20 ms period), without spinning; each wait
// is one tick of the test input script (see input_script.h).
void wait_for_tick(int above = 0);
