#pragma once
// The one palette of the game's pictures and of the default character: fixed ramps by purpose.
#include <allegro.h>

// First entry of each 16-entry ramp; ramps run dark to light except STONE, which runs light to dark
// so that lowering an index brightens the tower's lit centre.
namespace pal {
constexpr int GREY = 0;   // 0 black .. 15 white
constexpr int STONE = 16; // tower background shades, 16 lightest .. 31 darkest
constexpr int RED = 32;
constexpr int ORANGE = 48;
constexpr int YELLOW = 64;
constexpr int GREEN = 80;
constexpr int CYAN = 96;
constexpr int BLUE = 112;
constexpr int VIOLET = 128;
constexpr int PINK = 144;
constexpr int WOOD = 160;
constexpr int STEEL = 176;
constexpr int SKY = 192;
constexpr int ICE = 208;
constexpr int CYCLE = 224; // bright hue wheel, rotated by the game
constexpr int CHAR = 240;  // the default character's own colours, 240..254
constexpr int SHEET_BG = 255;
constexpr int WHITE = 15;
constexpr int INK = 1; // near black, for outlines
} // namespace pal

// Fills p with the shared palette (6-bit components).
void palette_build(PALETTE p);
// The shared palette with another character's 15 own colours (6-bit r, g, b) at pal::CHAR.
void palette_build_for(PALETTE p, const unsigned char colours[15][3]);
