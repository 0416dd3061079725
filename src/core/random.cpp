// The game's random sources: the tower's generator and the decorative one.
#include "core/random.h"

#include <cmath>

namespace {
constexpr double RANDOM_FACTOR = 1.4294484665;
constexpr double RANDOM_FOLD = 65535.0;

constexpr int TOWER_WORDS = 31;
constexpr int TOWER_GAP = 3;           // the rear word trails the front one by this many
constexpr int TOWER_WARM_UP = 10 * 31; // results discarded after seeding
constexpr int64_t LEHMER_MODULUS = 2147483647;
} // namespace

void random_tower_seed(TowerRandom& r, uint32_t seed)
{
    if (seed == 0)
        seed = 1;
    r.words[0] = seed;
    // x[i] = 16807 * x[i - 1] mod (2^31 - 1), by Schrage's method, the seed taken as a signed 32-bit
    // number (seeds from 2^31 on start from a negative word); the first word takes the seed whole.
    int64_t word = static_cast<int32_t>(seed);
    for (int i = 1; i < TOWER_WORDS; ++i) {
        int64_t hi = word / 127773;
        int64_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += LEHMER_MODULUS;
        r.words[i] = static_cast<uint32_t>(word);
    }
    r.front = TOWER_GAP;
    r.rear = 0;
    for (int i = 0; i < TOWER_WARM_UP; ++i)
        random_tower_next(r);
}

int32_t random_tower_next(TowerRandom& r)
{
    uint32_t v = r.words[r.front] + r.words[r.rear];
    r.words[r.front] = v;
    r.front = r.front + 1 == TOWER_WORDS ? 0 : r.front + 1;
    r.rear = r.rear + 1 == TOWER_WORDS ? 0 : r.rear + 1;
    return static_cast<int32_t>(v >> 1);
}

void random_seed(DecorRandom& r, int n) { r.state = n; }

int random_next(DecorRandom& r)
{
    double x = r.state * RANDOM_FACTOR;
    while (x > RANDOM_FOLD)
        x -= RANDOM_FOLD;
    r.state = x;
    return static_cast<int>((x - std::trunc(x)) * RANDOM_FOLD);
}
