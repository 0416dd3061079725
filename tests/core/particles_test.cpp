// The spark pool: spawning ranges, life, a full pool, and the three spawners.
#include "core/particles.h"

#include <gtest/gtest.h>

#include "core/random.h"

namespace {
// A slot counts as live while its life is nonzero.
int live_count(const ParticlePool& pool)
{
    int n = 0;
    for (const Particle& p : pool.slots)
        n += p.life != 0;
    return n;
}

class ParticlesTest : public ::testing::Test {
protected:
    ParticlePool pool{};
    Particle* particles = pool.slots;
    DecorRandom random{};
    int live_count() const { return ::live_count(pool); }
};
} // namespace

TEST_F(ParticlesTest, SpawnRangesAndLife)
{
    random_seed(random, 4242);
    particles_clear(pool);
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
        // On a cleared pool the slots fill in order, and each spawn returns its slot. Positions
        // are 16.16 fixed point, so vx lies within -2.5..2.4 pixels and vy within -0.5..0.48.
        ASSERT_EQ(particle_spawn(pool, random, 100, 200), i);
        const Particle& p = particles[i];
        EXPECT_EQ(p.x, 100 * 65536);
        EXPECT_EQ(p.y, 200 * 65536);
        EXPECT_GE(p.vx, -25 * 65536 / 10);
        EXPECT_LE(p.vx, 24 * 65536 / 10);
        EXPECT_GE(p.vy, -25 * 65536 / 50);
        EXPECT_LE(p.vy, 24 * 65536 / 50);
        EXPECT_GE(p.colour, 0);
        EXPECT_LT(p.colour, 8);
    }
    Particle first = particles[0];
    double state = random.state;
    // A full pool returns -1 without drawing from the random source or overwriting a slot.
    EXPECT_EQ(particle_spawn(pool, random, 1, 1), -1); // the 513th
    EXPECT_EQ(random.state, state);
    EXPECT_EQ(particles[0].x, first.x);

    Particle& p = particles[7];
    int32_t vy = p.vy, y = p.y;
    // One move adds vy to y and then adds 19661, about 0.3 pixel, to vy.
    particle_move(pool, random, 7);
    EXPECT_EQ(p.y, y + vy);
    EXPECT_EQ(p.vy, vy + 19661);
    // Slot 7 has had one more move than the others, so it dies one move before them.
    for (int t = 0; t < 254; ++t)
        particles_move_all(pool, random);
    EXPECT_EQ(p.life, 0);
    EXPECT_EQ(live_count(), PARTICLE_COUNT - 1); // the others were spawned one move later
    particles_move_all(pool, random);
    EXPECT_EQ(live_count(), 0);
}

TEST_F(ParticlesTest, SpawnersOnAFullishPool)
{
    random_seed(random, 99);
    particles_clear(pool);
    for (int i = 0; i < 300; ++i)
        particle_spawn(pool, random, 10, 10);
    Particle slot0 = particles[0];
    // 512 - 300 live sparks leaves 212 free slots, and only those are filled.
    particles_milestone_burst(pool, random, 500); // floor 1000 asks for 500; 212 slots are free
    EXPECT_EQ(live_count(), PARTICLE_COUNT);
    EXPECT_EQ(particles[0].vy, slot0.vy); // a full pool leaves the live sparks alone
    EXPECT_EQ(particles[0].vx, slot0.vx);
    // The burst sparks start on y 480, between x 20 and 619, moving upward or still.
    for (int i = 300; i < PARTICLE_COUNT; ++i) {
        EXPECT_EQ(particles[i].y, 480 * 65536);
        EXPECT_GE(particles[i].x, 20 * 65536);
        EXPECT_LT(particles[i].x, 620 * 65536);
        EXPECT_LE(particles[i].vy, 0);
        EXPECT_GT(particles[i].vy, -20 * 65536);
    }
    // A firework on a full pool likewise leaves the live sparks untouched.
    particles_firework(pool, random, 9);
    EXPECT_EQ(particles[0].vy, slot0.vy);

    particles_clear(pool);
    particles_firework(pool, random, 9);
    EXPECT_EQ(live_count(), 112);
    int widest = 0;
    for (int i = 0; i < 112; ++i) {
        const Particle& p = particles[i];
        EXPECT_EQ(p.x, 320 * 65536);
        EXPECT_LE(p.vy, -5 * 65536);
        EXPECT_GT(p.vy, -10 * 65536);
        EXPECT_LE(std::abs(p.vx), 35 * 65536);
        widest = std::max(widest, std::abs(p.vx));
    }
    // The widest sideways speed must pass 25 pixels, showing the spread reaches near its 35-pixel
    // bound.
    EXPECT_GT(widest, 25 * 65536);
}
