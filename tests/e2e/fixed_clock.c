/* Preloaded into the game by the play test: time() answers the second in KRESTAL_FIXED_TIME, so the
 * game seeds its random numbers alike at every start. Every other clock runs as usual. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out)
{
    const char* fixed = getenv("KRESTAL_FIXED_TIME");
    time_t now = fixed ? (time_t)strtoll(fixed, NULL, 10) : 0;
    if (!fixed) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        now = ts.tv_sec;
    }
    if (out)
        *out = now;
    return now;
}
