// The game's own random source and the sound cues; cues keep their random draws even when silent.
#include "core/random.h"

#include <cmath>

#include "core/player.h"
#include "core/tick.h"

CueHooks cue_hooks;
double random_state;
int last_pan;

namespace {
constexpr double RANDOM_FACTOR = 1.4294484665;
constexpr double RANDOM_FOLD = 65535.0;
constexpr int CUE_OWN_PITCH = 1000;
constexpr int CUE_CENTRE = 128;

constexpr int TOWER_WORDS = 31;
constexpr int TOWER_GAP = 3;            // the rear word trails the front one by this many
constexpr int TOWER_WARM_UP = 10 * 31;  // results discarded after seeding
constexpr int64_t LEHMER_MODULUS = 2147483647;
} // namespace

void random_tower_seed(TowerRandom& r, uint32_t seed) {
    if (seed == 0) seed = 1;
    r.words[0] = seed;
    // x[i] = 16807 * x[i - 1] mod (2^31 - 1), by Schrage's method, the seed taken as a signed 32-bit
    // number (seeds from 2^31 on start from a negative word); the first word takes the seed whole.
    int64_t word = static_cast<int32_t>(seed);
    for (int i = 1; i < TOWER_WORDS; ++i) {
        int64_t hi = word / 127773;
        int64_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += LEHMER_MODULUS;
        r.words[i] = static_cast<uint32_t>(word);
    }
    r.front = TOWER_GAP;
    r.rear = 0;
    for (int i = 0; i < TOWER_WARM_UP; ++i) random_tower_next(r);
}

int32_t random_tower_next(TowerRandom& r) {
    uint32_t v = r.words[r.front] + r.words[r.rear];
    r.words[r.front] = v;
    r.front = r.front + 1 == TOWER_WORDS ? 0 : r.front + 1;
    r.rear = r.rear + 1 == TOWER_WORDS ? 0 : r.rear + 1;
    return static_cast<int32_t>(v >> 1);
}

void random_seed(int n) {
    random_state = n;
}

int random_next() {
    double x = random_state * RANDOM_FACTOR;
    while (x > RANDOM_FOLD) x -= RANDOM_FOLD;
    random_state = x;
    return static_cast<int>((x - std::trunc(x)) * RANDOM_FOLD);
}

void play_cue(Cue cue, bool random_pitch, bool pan_from_player) {
    int frequency = CUE_OWN_PITCH;
    int pan = CUE_CENTRE;
    if (random_pitch) frequency = 900 + random_next() % 400;
    if (!cue_hooks.audible || !cue_hooks.audible(cue)) return;
    if (pan_from_player) {
        // x / 640 in single precision, as the pan always was: 85..555 gives 57..198.
        float p = static_cast<float>(player.x * 0.0015625);
        pan = static_cast<int>(p * 192 + 32);
        last_pan = pan;
    }
    if (play_state.ff_speed != 0) frequency *= 2;
    if (play_state.ff_floor != 0) frequency *= 2;
    if (cue_hooks.play) cue_hooks.play(cue, frequency, pan);
}

void stop_cue(Cue cue) {
    if (cue_hooks.stop) cue_hooks.stop(cue);
}
