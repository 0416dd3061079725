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
} // namespace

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
