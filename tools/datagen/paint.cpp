/*
 * Draws the 8-bit pictures for the generated data and saves them as PCX with the palette from
 * palette_build. Bitmaps are created, then filled with gradients, bevels and noise through Allegro
 * calls, then outlined or shadowed from a mask of non-zero pixels. Index 0 acts as transparent
 * throughout: outline and shadow paint only zero pixels and treat every non-zero pixel as opaque.
 * Noise comes from one file-wide linear congruential state, so calling paint_seed before a picture
 * makes its grain repeat on every build.
 */
#include "paint.h"

#include "palette.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Shared by paint_random and paint_seed, and advanced by every paint_noise pixel, so the order of
// drawing calls decides each picture's grain.
uint32_t random_state = 12345;

// Ordered 4x4 dither thresholds, so a ramp over many pixels blends instead of banding.
const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Picks index i of n steps from `from` to `to`, rounding the fraction up or down by the Bayer
// threshold at (x, y). With from 16, to 19, n 7 and i 3, the exact value is 17.5: threshold 0 adds
// 1/32 and floors to 17, while threshold 15 adds 31/32 and floors to 18, so the row mixes both.
int ramp_at(int from, int to, int i, int n, int x, int y)
{
    // A one-row or one-column span has no step, so it takes the start colour and never divides by
    // zero.
    if (n <= 1)
        return from;
    double exact = from + static_cast<double>(to - from) * i / (n - 1);
    int c = static_cast<int>(std::floor(exact + (BAYER[y & 3][x & 3] + 0.5) / 16.0));
    // The dither offset can push past the last index, so the result is clamped between the two
    // ends in whichever order they come.
    int lo = from < to ? from : to, hi = from < to ? to : from;
    return c < lo ? lo : c > hi ? hi : c;
}

// Takes a snapshot of the non-zero pixels, read straight from the 8-bit line pointers. Callers
// test this copy, so pixels painted during a pass never count as opaque within that pass.
std::vector<uint8_t> opaque_mask(BITMAP* b)
{
    std::vector<uint8_t> m(b->w * b->h);
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            m[y * b->w + x] = b->line[y][x] != 0;
    return m;
}

} // namespace

BITMAP* paint_new(int w, int h, int colour)
{
    BITMAP* b = create_bitmap_ex(8, w, h);
    if (b)
        clear_to_color(b, colour);
    return b;
}

void paint_vgradient(BITMAP* b, int x0, int y0, int x1, int y1, int top, int bottom)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            putpixel(b, x, y, ramp_at(top, bottom, y - y0, y1 - y0 + 1, x, y));
}

void paint_hgradient(BITMAP* b, int x0, int y0, int x1, int y1, int left, int right)
{
    for (int x = x0; x <= x1; x++)
        for (int y = y0; y <= y1; y++)
            putpixel(b, x, y, ramp_at(left, right, x - x0, x1 - x0 + 1, x, y));
}

void paint_outline(BITMAP* b, int colour, int width)
{
    // Each pass grows the ring by one pixel on a fresh mask, so the previous pass counts as
    // opaque. Earlier passes reach only the four side neighbours, and only the last pass also
    // takes diagonals, which rounds the outer corners of a thick outline.
    for (int pass = 0; pass < width; pass++) {
        std::vector<uint8_t> m = opaque_mask(b);
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++) {
                if (m[y * b->w + x])
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; dy++)
                    for (int dx = -1; dx <= 1 && !near; dx++) {
                        int nx = x + dx, ny = y + dy;
                        if ((dx || dy) && nx >= 0 && ny >= 0 && nx < b->w && ny < b->h)
                            near = m[ny * b->w + nx] && (pass == width - 1 || dx == 0 || dy == 0);
                    }
                if (near)
                    b->line[y][x] = colour;
            }
    }
}

void paint_shadow(BITMAP* b, int colour, int dx, int dy)
{
    std::vector<uint8_t> m = opaque_mask(b);
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            int sx = x - dx, sy = y - dy;
            // A transparent pixel is shaded when the pixel dx, dy back from it was opaque in the
            // original mask. With dx 2 and dy 3, pixel (10, 10) is shaded when (8, 7) was opaque.
            if (b->line[y][x] == 0 && sx >= 0 && sy >= 0 && sx < b->w && sy < b->h && m[sy * b->w + sx])
                b->line[y][x] = colour;
        }
}

void paint_bevel(BITMAP* b, int x0, int y0, int x1, int y1, int fill, int light, int dark, int rim)
{
    rectfill(b, x0, y0, x1, y1, fill);
    hline(b, x0 + 1, y0 + 1, x1 - 1, light);
    vline(b, x0 + 1, y0 + 1, y1 - 1, light);
    hline(b, x0 + 1, y1 - 1, x1 - 1, dark);
    vline(b, x1 - 1, y0 + 1, y1 - 1, dark);
    rect(b, x0, y0, x1, y1, rim);
}

void paint_noise(BITMAP* b, int lo, int hi, int amp)
{
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            int c = b->line[y][x];
            // Only pixels already within lo..hi change, so noise never bleeds into other ramps or
            // into transparent index 0.
            if (c < lo || c > hi)
                continue;
            // The offset is uniform over -amp..amp; amp 1 gives -1, 0 or +1.
            c += static_cast<int>(paint_random() % (2 * amp + 1)) - amp;
            b->line[y][x] = c < lo ? lo : c > hi ? hi : c;
        }
}

uint32_t paint_random()
{
    random_state = random_state * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat with short periods in a power-of-two linear congruential
    // generator.
    return random_state >> 8;
}

void paint_seed(uint32_t seed) { random_state = seed; }

bool paint_save(BITMAP* b, const std::string& path)
{
    PALETTE p;
    palette_build(p);
    // save_pcx returns zero on success.
    return save_pcx(path.c_str(), b, p) == 0;
}
