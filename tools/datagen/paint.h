#pragma once
// Drawing helpers of the data-set generator: 8-bit pictures in the shared palette.
#include <allegro.h>

#include <cstdint>
#include <string>

// A new 8-bit bitmap cleared to colour.
BITMAP* paint_new(int w, int h, int colour = 0);
// Fills rows y0..y1 of the rectangle with a ramp from index `top` to index `bottom`.
void paint_vgradient(BITMAP* b, int x0, int y0, int x1, int y1, int top, int bottom);
// Same across columns x0..x1.
void paint_hgradient(BITMAP* b, int x0, int y0, int x1, int y1, int left, int right);
// Rings every opaque (non-zero) pixel with `width` pixels of colour on transparent neighbours.
void paint_outline(BITMAP* b, int colour, int width = 1);
// Adds a hard drop shadow of colour at (dx, dy) under the opaque pixels.
void paint_shadow(BITMAP* b, int colour, int dx, int dy);
// Raised box: fill, light top/left edge, dark bottom/right edge, one-pixel ink rim.
void paint_bevel(BITMAP* b, int x0, int y0, int x1, int y1, int fill, int light, int dark, int rim);
// Replaces every pixel within lo..hi by itself plus a noise of -amp..amp, kept within lo..hi.
void paint_noise(BITMAP* b, int lo, int hi, int amp);
// Deterministic random numbers for the pictures (same data on every build).
uint32_t paint_random();
void paint_seed(uint32_t seed);
// Writes the bitmap as an 8-bit PCX with the shared palette; returns false on failure.
bool paint_save(BITMAP* b, const std::string& path);
