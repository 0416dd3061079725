// The spark pool: decoration only, drawn from the game's decorative source, never from the tower's.
#include "core/particles.h"

// Only life is reset. The other fields of a free slot are ignored until particle_spawn overwrites
// them.
void particles_clear(ParticlePool& pool)
{
    for (Particle& p : pool.slots)
        p.life = 0;
    pool.live_count = 0;
    pool.live_top = 0;
}

// Three draws are made in a fixed order (vx, vy, colour), so the sparkle sequence stays the same
// from run to run. When every slot is alive, nothing is drawn.
int particle_spawn(ParticlePool& pool, DecorRandom& random, int x, int y)
{
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
        Particle& p = pool.slots[i];
        if (p.life != 0)
            continue;
        p.x = x * 65536;
        p.y = y * 65536;
        // A draw of 0 to 49, minus 25, gives -25 to 24; dividing by 10 gives -2.5 to 2.4 pixels
        // per tick.
        p.vx = (random_next(random) % 50 - 25) * 65536 / 10;
        p.life = PARTICLE_LIFE;
        p.vy = (random_next(random) % 50 - 25) * 65536 / 50;
        p.colour = random_next(random) % 8;
        pool.live_count += 1;
        if (i >= pool.live_top)
            pool.live_top = i + 1;
        return i;
    }
    return -1;
}

void particle_move(ParticlePool& pool, DecorRandom& random, int i)
{
    Particle& p = pool.slots[i];
    p.x += p.vx;
    p.y += p.vy;
    p.life -= 1;
    // live_top is not lowered when a single spark dies. It falls to 0 only when the last live
    // spark dies.
    if (p.life == 0 && --pool.live_count <= 0) {
        pool.live_count = 0;
        pool.live_top = 0;
    }
    p.vy += PARTICLE_GRAVITY;
    // On one move in five a second draw picks a new colour.
    if (random_next(random) % 5 == 1)
        p.colour = random_next(random) % 8;
}

void particles_move_all(ParticlePool& pool, DecorRandom& random)
{
    int top = pool.live_top;
    for (int i = 0; i < top; ++i) {
        if (pool.slots[i].life != 0)
            particle_move(pool, random, i);
    }
}

void particles_milestone_burst(ParticlePool& pool, DecorRandom& random, int count)
{
    for (int n = 0; n < count; ++n) {
        int i = particle_spawn(pool, random, 20 + random_next(random) % 600, 480);
        // r is drawn even when the spawn fails, so every spark takes the same number of draws. A
        // value of 199 gives -19.9 pixels per tick.
        int r = random_next(random);
        if (i >= 0)
            pool.slots[i].vy = -(r % 200) * 65536 / 10;
    }
}

void particles_firework(ParticlePool& pool, DecorRandom& random, int level)
{
    // Level 3 gives 16 sparks; level 2 or below gives none.
    for (int n = 0; n < 16 * level - 32; ++n) {
        int i = particle_spawn(pool, random, 320, 360);
        int r1 = random_next(random);
        int r2 = random_next(random);
        if (i < 0)
            continue;
        pool.slots[i].vy = -((r1 % 500) + 500) * 65536 / 100;
        // The spread grows with level - 2: at level 3, vx runs from -5 to about 5 pixels per tick.
        pool.slots[i].vx = ((r2 % 1000) - 500) * 65536 * (level - 2) / 100;
    }
}
