// The spark pool: decoration only, drawn from the game's own random source, never from rand.
#include "core/particles.h"

#include "core/random.h"

Particle particles[PARTICLE_COUNT];

namespace {
// Live sparks and one past the highest slot that may be alive: most ticks have none, and spawning
// fills the lowest slots first, so the move pass need not visit the whole pool.
int live_count;
int live_top;
} // namespace

void particles_clear() {
    for (Particle& p : particles) p.life = 0;
    live_count = 0;
    live_top = 0;
}

int particle_spawn(int x, int y) {
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
        Particle& p = particles[i];
        if (p.life != 0) continue;
        p.x = x * 65536;
        p.y = y * 65536;
        p.vx = (random_next() % 50 - 25) * 65536 / 10;
        p.life = PARTICLE_LIFE;
        p.vy = (random_next() % 50 - 25) * 65536 / 50;
        p.colour = random_next() % 8;
        live_count += 1;
        if (i >= live_top) live_top = i + 1;
        return i;
    }
    return -1;
}

void particle_move(Particle& p) {
    p.x += p.vx;
    p.y += p.vy;
    p.life -= 1;
    if (p.life == 0 && --live_count <= 0) {
        live_count = 0;
        live_top = 0;
    }
    p.vy += PARTICLE_GRAVITY;
    if (random_next() % 5 == 1) p.colour = random_next() % 8;
}

void particles_move_all() {
    int top = live_top;
    for (int i = 0; i < top; ++i) {
        if (particles[i].life != 0) particle_move(particles[i]);
    }
}

void particles_milestone_burst(int count) {
    for (int n = 0; n < count; ++n) {
        int i = particle_spawn(20 + random_next() % 600, 480);
        int r = random_next();
        if (i >= 0) particles[i].vy = -(r % 200) * 65536 / 10;
    }
}

void particles_firework(int level) {
    for (int n = 0; n < 16 * level - 32; ++n) {
        int i = particle_spawn(320, 360);
        int r1 = random_next();
        int r2 = random_next();
        if (i < 0) continue;
        particles[i].vy = -((r1 % 500) + 500) * 65536 / 100;
        particles[i].vx = ((r2 % 1000) - 500) * 65536 * (level - 2) / 100;
    }
}
