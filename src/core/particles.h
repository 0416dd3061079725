#pragma once
// Decorative sparks: a fixed pool of 512 per game, moved once per tick, drawn from the game's
// decorative random source.
#include <cstdint>

#include "core/random.h"

constexpr int PARTICLE_COUNT = 512;

struct Particle {
    int32_t life;   // ticks left, 255 at spawn, 0 a free slot
    int32_t x, y;   // 16.16 fixed point screen pixels
    int32_t vx, vy; // 16.16 pixels per tick, vy positive downward
    int32_t colour; // 0..7, one of eight pictures
};

struct ParticlePool {
    Particle slots[PARTICLE_COUNT];
    // Live sparks and one past the highest slot that may be alive: most ticks have none, and spawning
    // fills the lowest slots first, so the move pass need not visit the whole pool.
    int32_t live_count;
    int32_t live_top;
};

constexpr int PARTICLE_LIFE = 255;          // ticks a spark lives
constexpr int32_t PARTICLE_GRAVITY = 19661; // 0.3 pixels per tick per tick, 16.16

// Frees every slot.
void particles_clear(ParticlePool& pool);
// Fills the lowest free slot at integer pixel (x, y) and returns its index; -1 when all are alive.
int particle_spawn(ParticlePool& pool, DecorRandom& random, int x, int y);
// One tick of motion, ageing and twinkle for the live particle in slot i.
void particle_move(ParticlePool& pool, DecorRandom& random, int i);
// Moves every live particle, in slot order.
void particles_move_all(ParticlePool& pool, DecorRandom& random);
// Milestone burst: count sparks from the bottom edge, shooting up at up to 19.9 pixels per tick.
void particles_milestone_burst(ParticlePool& pool, DecorRandom& random, int count);
// Combo firework of praise level (3..9): 16 * level - 32 sparks from (320, 360).
void particles_firework(ParticlePool& pool, DecorRandom& random, int level);
