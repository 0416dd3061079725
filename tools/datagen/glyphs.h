#pragma once
// Text rasterised with FreeType from the Debian font files, as one-bit masks painted in palette colours.
#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

// The faces the data set uses.
enum class Face { SPARTAN, BEBAS, LOBSTER, DEJAVU };

// One-bit coverage: w x h, `on` row-major; baseline is the row of the text's base line.
struct Mask {
    int w = 0;
    int h = 0;
    int baseline = 0;
    std::vector<uint8_t> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
};

// How a mask is painted: a vertical ramp of fill colours, an outline and a shadow (colour 0: none).
struct TextStyle {
    int top = 15;
    int bottom = 15;
    int outline = 0;
    int outline_width = 1;
    int shadow = 0;
};

// Opens the font files; false when one is missing.
bool glyphs_init();
void glyphs_done();
// The text at the given pixel size; the mask spans the face's full ascent and descent.
Mask glyphs_text(Face face, int size, const std::string& text);
// The horizontal advance of one character in pixels.
int glyphs_advance(Face face, int size, int ch);
// Paints the mask with its top-left corner at (x, y); the ramp spans the rows that carry ink.
void glyphs_paint(BITMAP* b, const Mask& m, int x, int y, const TextStyle& style);
// A new bitmap holding the text painted with style, with room for outline and shadow.
BITMAP* glyphs_picture(Face face, int size, const std::string& text, const TextStyle& style);
