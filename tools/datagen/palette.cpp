/*
 * Builds the 256-entry palette in Allegro's 6-bit component range. It holds a grey ramp, a stone
 * ramp running light to dark, the twelve 16-entry colour ramps of RAMPS, a hue wheel, the
 * character's 15 colours and a sheet background, with entry 0 set to black last. put rounds and
 * clamps each component, so the ramp formulas may overshoot 0..63 freely. palette_build_for
 * repeats the whole build and then overwrites only the character block.
 */
#include "palette.h"

#include <cmath>

namespace {

struct Ramp {
    int first;
    int r, g, b;
}; // full-strength colour, 0..63

const Ramp RAMPS[] = {
    {pal::RED, 60, 8, 6},    {pal::ORANGE, 63, 34, 4}, {pal::YELLOW, 63, 56, 8},  {pal::GREEN, 14, 52, 10},
    {pal::CYAN, 6, 52, 56},  {pal::BLUE, 12, 24, 62},  {pal::VIOLET, 40, 14, 60}, {pal::PINK, 62, 22, 44},
    {pal::WOOD, 44, 26, 12}, {pal::STEEL, 34, 40, 48}, {pal::SKY, 20, 36, 60},    {pal::ICE, 44, 56, 62},
};

// Gorvin the Trekkel: fur, belly, snout, eyes, boots and scarf.
const unsigned char CHARACTER[15][3] = {
    {18, 9, 4},   {30, 16, 6},  {42, 24, 10}, {52, 34, 16}, {60, 46, 26}, // fur, dark to light
    {58, 52, 40}, {63, 60, 50},                                           // belly
    {50, 20, 24}, {62, 36, 38},                                           // nose and tongue
    {10, 16, 40}, {20, 30, 58},                                           // eyes
    {14, 10, 8},  {28, 22, 18},                                           // boots
    {50, 6, 10},  {63, 24, 18},                                           // scarf
};

// Rounds to the nearest integer held within 0..63; 64.4 gives 63 and -2 gives 0.
int clamp63(double v) { return v < 0 ? 0 : v > 63 ? 63 : static_cast<int>(std::lround(v)); }

void put(PALETTE p, int i, double r, double g, double b)
{
    p[i].r = clamp63(r);
    p[i].g = clamp63(g);
    p[i].b = clamp63(b);
    p[i].filler = 0;
}

// Entry j of 16: from near black up to the full colour at j = 10, then on towards white.
void fill_ramp(PALETTE p, const Ramp& ramp)
{
    for (int j = 0; j < 16; j++) {
        // t scales the full colour from 0.12 at j 0 up to 1 at j 10; past that, w blends toward
        // white by 0.15 per step, up to 0.75 at j 15. Red (60, 8, 6) at j 15 gives 62.25, 49.25
        // and 48.75, which round to (62, 49, 49).
        double t = j <= 10 ? 0.12 + 0.88 * j / 10.0 : 1.0;
        double w = j <= 10 ? 0.0 : 0.75 * (j - 10) / 5.0;
        put(p, ramp.first + j, ramp.r * t + (63 - ramp.r) * w, ramp.g * t + (63 - ramp.g) * w,
            ramp.b * t + (63 - ramp.b) * w);
    }
}

void fill_cycle(PALETTE p)
{
    for (int j = 0; j < 16; j++) {
        // h runs from 0 to 5.625 in steps of 0.375, so the 16 entries go once round the six hue
        // sectors, and x is the rising or falling channel inside a sector. At j 4, h is 1.5 and x
        // is 0.5, which lands in sector {x, 1, 0} and gives (40, 63, 16); the 16 floor keeps the
        // wheel bright.
        double h = j * 6.0 / 16.0;
        double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
        double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
        const double* c = rgb[static_cast<int>(h) % 6];
        put(p, pal::CYCLE + j, 16 + 47 * c[0], 16 + 47 * c[1], 16 + 47 * c[2]);
    }
}

} // namespace

void palette_build(PALETTE p)
{
    for (int i = 0; i < 16; i++)
        put(p, pal::GREY + i, i * 63 / 15.0, i * 63 / 15.0, i * 63 / 15.0);
    for (int i = 0; i < 16; i++) {
        double t = 1.0 - i / 15.0; // warm sandstone, lightest first
        put(p, pal::STONE + i, 12 + 44 * t, 9 + 38 * t, 8 + 28 * t);
    }
    for (const Ramp& ramp : RAMPS)
        fill_ramp(p, ramp);
    fill_cycle(p);
    for (int i = 0; i < 15; i++)
        put(p, pal::CHAR + i, CHARACTER[i][0], CHARACTER[i][1], CHARACTER[i][2]);
    put(p, pal::SHEET_BG, 63, 0, 63);
    // Written last so entry 0 is black whatever came before; the paint helpers treat index 0 as
    // transparent.
    put(p, 0, 0, 0, 0);
}

// Builds the shared palette first, so every entry outside the 15 character colours matches it
// exactly.
void palette_build_for(PALETTE p, const unsigned char colours[15][3])
{
    palette_build(p);
    for (int i = 0; i < 15; i++)
        put(p, pal::CHAR + i, colours[i][0], colours[i][1], colours[i][2]);
}
