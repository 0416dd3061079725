#pragma once
// The game's two random sources: the tower's, which every replay depends on, and the decorative one for
// sparks, pitches and shakes, which no result depends on. Each game owns both (core/game.h).
#include <cstdint>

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

// The decorative source: a multiplier folded into 0..65535 in double precision.
struct DecorRandom {
    double state;
};

constexpr int RANDOM_RANGE = 65535; // random_next returns 0..RANDOM_RANGE - 1

// Sets the state to n.
void random_seed(DecorRandom& r, int n);
// Next value, 0..65534.
int random_next(DecorRandom& r);
