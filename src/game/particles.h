#pragma once
// Decorative sparks: a fixed pool of 512, moved once per tick, drawn from the game's own random source.
#include <cstdint>

constexpr int PARTICLE_COUNT = 512;

struct Particle {
    int32_t life;   // ticks left, 255 at spawn, 0 a free slot
    int32_t x, y;   // 16.16 fixed point screen pixels
    int32_t vx, vy; // 16.16 pixels per tick, vy positive downward
    int32_t colour; // 0..7, one of eight pictures
};
