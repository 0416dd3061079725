#pragma once
// The game's two random sources: the tower's, which every replay depends on, and the decorative one for
// sparks, pitches and shakes; and the sound cues the core asks for.
#include <cstdint>

// Every short sound the game plays; the Allegro side maps each to a sample of the character or the bank.
enum Cue : int {
    CUE_JUMP_LO,
    CUE_JUMP_MED,
    CUE_JUMP_HI,
    CUE_STEP,
    CUE_GREETING,
    CUE_EDGE,
    CUE_PAUSE,
    CUE_DEATH,
    CUE_GAME_OVER,
    CUE_SPLAT,
    CUE_AIGHT,
    CUE_HURRY_UP,
    CUE_RING,
    CUE_COMBO_VOICE_0, // praise level L plays CUE_COMBO_VOICE_0 + L
    CUE_COMBO_VOICE_9 = CUE_COMBO_VOICE_0 + 9,
    CUE_TRY_AGAIN,
    CUE_CHEER,
    CUE_MENU_CHANGE,
    CUE_MENU_CHOOSE,
    CUE_COUNT
};

// How a cue reaches the speakers; set by the Allegro side, all null in headless runs (silence).
struct CueHooks {
    int (*audible)(Cue cue);                      // nonzero when the cue has a sample and the sound volume is not 0
    void (*play)(Cue cue, int frequency, int pan); // plays once at the sound volume; frequency 1000 = own pitch
    void (*stop)(Cue cue);                        // stops the cue's sample wherever it plays
};

extern CueHooks cue_hooks;
extern double random_state; // the whole state of the source; reseeded at start-up and every game setup
extern int last_pan;        // pan of the last cue panned from the character

constexpr int RANDOM_RANGE = 65535; // random_next returns 0..RANDOM_RANGE - 1

// The tower's source: an additive feedback generator over 31 words, x[i] = x[i - 31] + x[i - 3], each
// result the word shifted right by one. Seeded as the C library of the game's first platform seeds its
// rand, so a seed gives the same tower rows, and so the same game, on every platform and for every
// replay ever saved.
struct TowerRandom {
    uint32_t words[31];
    int32_t front; // index of the word the next result lands in
    int32_t rear;  // index of the word added to it
};

constexpr int32_t TOWER_RANDOM_MAX = 2147483647; // random_tower_next returns 0..TOWER_RANDOM_MAX

// Seeds the tower's source; seed 0 counts as 1.
void random_tower_seed(TowerRandom& r, uint32_t seed);
// Next value of the tower's source, 0..TOWER_RANDOM_MAX.
int32_t random_tower_next(TowerRandom& r);

// Sets the state to n.
void random_seed(int n);
// Next value, 0..65534.
int random_next();
// Plays a cue; a random pitch is drawn even when the cue is silent. Pan follows the player's x when asked.
void play_cue(Cue cue, bool random_pitch, bool pan_from_player);
// Stops a cue's sample (the death cry at the splat).
void stop_cue(Cue cue);
