// Pictures drawn during play: scenery pieces, HUD, praise words, particles and the replay panel.
#include "pictures.h"

#include "paint.h"
#include "palette.h"
#include "platform/gamedata_layout.h"

#include <cmath>

namespace {

// Indexed by praise level 0..9, which is PRAISE_FIRST plus the level; praise gives levels 5 and up
// a smaller size.
const char* const PRAISE_WORDS[10] = {"Good!",    "Sweet!",   "Great!",     "Super!",    "Wow!",
                                      "Amazing!", "Extreme!", "Fantastic!", "Splendid!", "Unbelievable!"};

// Material of each graphics band: the ramp its platforms and signs are made of.
const int BAND_RAMPS[11] = {pal::WOOD,   pal::STEEL, pal::GREEN, pal::ICE,  pal::RED,  pal::YELLOW,
                            pal::VIOLET, pal::CYAN,  pal::PINK,  pal::BLUE, pal::CYCLE};
constexpr int PLATFORM_H = 22; // surface on row 6: the game draws pieces with their tops 6 above it
// The row where the top face gives way to the front face; platform_body draws the brightest line
// here.
constexpr int SURFACE_ROW = 6;
constexpr int END_W = 21; // an end piece covers its column and 5 pixels beyond

// Bricks in the background ramp: dark mortar (31), faces 24..28 with grain, a lit top edge.
BITMAP* brick()
{
    // Background 31 is the darkest stone entry and stays as the mortar between bricks.
    BITMAP* b = paint_new(64, 32, 31);
    for (int row = 0; row < 2; row++) {
        // The second course is shifted half a brick. Starting x at -16 lets its first brick run
        // off the left edge and its last off the right, so the 64-pixel pattern tiles sideways.
        int y = row * 16, off = row ? 16 : 0;
        for (int x = -off; x < 64; x += 32) {
            rectfill(b, x + 1, y + 1, x + 30, y + 14, 26);
            hline(b, x + 1, y + 1, x + 30, 23);
            vline(b, x + 1, y + 1, y + 14, 24);
            hline(b, x + 2, y + 14, x + 30, 28);
        }
    }
    // The noise range 23..28 covers the brick faces and edges and leaves the 31 mortar flat.
    paint_noise(b, 23, 28, 1);
    return b;
}

BITMAP* clock_face()
{
    BITMAP* b = paint_new(96, 80);
    const int cx = 48, cy = 38;                          // the hand's pivot, (32 + 20, 28 + 20) on screen
    circlefill(b, cx - 22, cy - 30, 9, pal::YELLOW + 8); // bells
    circlefill(b, cx + 22, cy - 30, 9, pal::YELLOW + 8);
    // Concentric fills: each smaller circle paints over the centre of the one before, leaving an
    // ink ring, a red rim and a pale face.
    circlefill(b, cx, cy, 35, pal::INK);
    circlefill(b, cx, cy, 33, pal::RED + 9);
    circlefill(b, cx, cy, 28, pal::ICE + 15);
    for (int h = 0; h < 12; h++) {
        double a = h * M_PI / 6;
        // Marks at h 0, 3, 6 and 9 start at radius 19 instead of 23, so the quarter-hour marks are
        // longer.
        int r0 = h % 3 ? 23 : 19;
        // Angles run clockwise from the top: x adds sin and y subtracts cos, because screen y
        // grows downward.
        line(b, cx + static_cast<int>(std::lround(std::sin(a) * r0)),
             cy - static_cast<int>(std::lround(std::cos(a) * r0)), cx + static_cast<int>(std::lround(std::sin(a) * 26)),
             cy - static_cast<int>(std::lround(std::cos(a) * 26)), pal::GREY + 3);
    }
    circlefill(b, cx, cy, 3, pal::GREY + 3);
    paint_outline(b, pal::INK);
    return b;
}

// The hand points up from the centre of a square, so rotating about the centre turns it on the pivot.
BITMAP* clock_hand()
{
    BITMAP* b = paint_new(40, 40);
    // The tip sits at (20, 2) and the base at y 12, above the pivot at (20, 20).
    int tri[6] = {20, 2, 16, 12, 24, 12};
    polygon(b, 3, tri, pal::RED + 10);
    rectfill(b, 19, 10, 21, 21, pal::RED + 8);
    circlefill(b, 20, 20, 3, pal::RED + 6);
    return b;
}

BITMAP* combo_badge()
{
    BITMAP* b = paint_new(100, 50);
    int points[24];
    for (int i = 0; i < 12; i++) {
        // Twelve points alternate between full and 0.72 radius to form a six-pointed star,
        // squashed to 48 by 23 to fit the 100 by 50 bitmap.
        double a = i * M_PI / 6, r = i % 2 ? 0.72 : 1.0;
        points[2 * i] = 50 + static_cast<int>(std::lround(std::cos(a) * 48 * r));
        points[2 * i + 1] = 25 + static_cast<int>(std::lround(std::sin(a) * 23 * r));
    }
    polygon(b, 12, points, pal::CYCLE);
    for (int i = 0; i < 16; i++)
        ellipsefill(b, 50, 25, 34 - i * 2, 17 - i, pal::CYCLE + i);
    ellipsefill(b, 50, 25, 24, 12, pal::VIOLET + 4);
    paint_outline(b, pal::INK);
    return b;
}

BITMAP* combo_fill()
{
    BITMAP* b = paint_new(16, 100);
    for (int y = 0; y < 100; y++)
        hline(b, 0, y, 15, pal::CYCLE + (y / 6) % 16);
    vline(b, 0, 0, 99, pal::GREY + 4);
    vline(b, 15, 0, 99, pal::GREY + 4);
    return b;
}

// Surrounds the filling, which the game copies to (31, 119)..(46, 218); the frame sits at (20, 100).
BITMAP* combo_frame()
{
    BITMAP* b = paint_new(38, 130);
    paint_bevel(b, 4, 12, 33, 125, pal::STEEL + 6, pal::STEEL + 12, pal::STEEL + 2, pal::INK);
    rectfill(b, 10, 18, 27, 119, 0);
    // The ink rectangle at 10..27 by 18..119 leaves an inside of 11..26 by 19..118. At the frame's
    // (20, 100), that inside is exactly the filling's 31..46 by 119..218.
    rect(b, 10, 18, 27, 119, pal::INK);
    circlefill(b, 19, 8, 7, pal::YELLOW + 11);
    circle(b, 19, 8, 7, pal::INK);
    return b;
}

void platform_body(BITMAP* b, int x0, int x1, int ramp)
{
    paint_vgradient(b, x0, 0, x1, SURFACE_ROW - 1, ramp + 14, ramp + 11); // top face
    // The front face darkens from ramp + 9 toward ramp + 5. The ink line takes row 19, and rows 20
    // and 21 stay at transparent 0.
    paint_vgradient(b, x0, SURFACE_ROW, x1, PLATFORM_H - 4, ramp + 9, ramp + 5);
    hline(b, x0, SURFACE_ROW, x1, ramp + 15);
    hline(b, x0, PLATFORM_H - 3, x1, pal::INK);
    hline(b, x0, 0, x1, pal::INK);
}

BITMAP* platform_piece(int band, int part)
{
    int ramp = BAND_RAMPS[band];
    // A middle piece is one 16-pixel column; the ends use END_W.
    int w = part == 1 ? 16 : END_W;
    BITMAP* b = paint_new(w, PLATFORM_H);
    platform_body(b, 0, w - 1, ramp);
    if (part == 1) {
        vline(b, 15, SURFACE_ROW + 2, PLATFORM_H - 5, ramp + 3); // seam between columns
        // CYCLE entries are hues rather than shades, so shifting an index by one would change
        // colour; those platforms get no noise.
        if (ramp != pal::CYCLE)
            paint_noise(b, ramp + 5, ramp + 9, 1);
        return b;
    }
    // edge is the outer column and `in` steps inward: +1 for the left end and -1 for the right.
    int edge = part == 0 ? 0 : w - 1, in = part == 0 ? 1 : -1;
    for (int y = 0; y < PLATFORM_H - 2; y++) { // rounded ends
        // cut is the number of pixels cleared at the outer column: 2 at row 0, 1 at row 1, none
        // through row 16, then 1, 2 and 3 at rows 17..19. An ink pixel is placed just inside each
        // cut, which rounds the end.
        int cut = y < 2 ? 2 - y : y > PLATFORM_H - 6 ? y - (PLATFORM_H - 6) : 0;
        for (int i = 0; i < cut; i++)
            putpixel(b, edge + in * i, y, 0);
        putpixel(b, edge + in * cut, y, pal::INK);
    }
    if (ramp != pal::CYCLE)
        paint_noise(b, ramp + 5, ramp + 9, 1);
    return b;
}

BITMAP* sign(int band)
{
    int ramp = BAND_RAMPS[band];
    BITMAP* b = paint_new(48, 26);
    // A short grey post at the top centre; the bevelled board overlaps it from row 4.
    rectfill(b, 22, 0, 25, 5, pal::GREY + 5);
    paint_bevel(b, 2, 4, 45, 24, ramp + 7, ramp + 12, ramp + 3, pal::INK);
    paint_noise(b, ramp + 6, ramp + 8, 1);
    return b;
}

// 132 wide: the game shows columns 0..74 at the right edge and their mirror at the left edge.
BITMAP* wall()
{
    BITMAP* b = paint_new(132, 124, pal::STEEL + 4);
    for (int row = 0; row < 4; row++) {
        int y = row * 31, off = row % 2 ? 22 : 0;
        // Blocks are 44 by 31 in alternating courses. The rim gradient drawn afterwards covers
        // columns 0..7, whatever the odd courses put there.
        for (int x = 8 - off; x < 132; x += 44)
            paint_bevel(b, x, y, x + 43, y + 30, pal::STEEL + 7, pal::STEEL + 10, pal::STEEL + 3, pal::STEEL + 1);
    }
    // The range 5..9 takes in the block fill but leaves the highlight at 10 and the darker edges
    // and background unchanged.
    paint_noise(b, pal::STEEL + 5, pal::STEEL + 9, 1);
    paint_hgradient(b, 0, 0, 7, 123, pal::STEEL + 13, pal::STEEL + 6); // lit inner rim
    vline(b, 0, 0, 123, pal::INK);
    return b;
}

BITMAP* hurry_banner()
{
    BITMAP* b = paint_new(380, 80);
    paint_bevel(b, 0, 8, 379, 71, pal::RED + 5, pal::RED + 10, pal::RED + 2, pal::INK);
    // Yellow dashes are 12 wide every 24 pixels; the bottom row starts 12 later, so top and bottom
    // alternate.
    for (int x = 6; x < 374; x += 24)
        rectfill(b, x, 12, x + 11, 16, pal::YELLOW + 10);
    for (int x = 18; x < 374; x += 24)
        rectfill(b, x, 63, x + 11, 67, pal::YELLOW + 10);
    // Centred on x 190, the middle of the 380-wide banner.
    pictures_text(b, Face::BEBAS, 52, "HURRY UP!", 190, 14, {pal::CYCLE, pal::CYCLE + 15, pal::INK, 2, 0});
    return b;
}

BITMAP* praise(int level)
{
    // The longer words from "Amazing!" onward get size 48 instead of 54.
    int size = level < 5 ? 54 : 48;
    return glyphs_picture(Face::LOBSTER, size, PRAISE_WORDS[level],
                          {pal::CYCLE + level, pal::CYCLE + 15 - level % 4, pal::INK, 3, pal::GREY + 2});
}

BITMAP* particle(int colour)
{
    static const int RAMPS[8] = {pal::RED,  pal::ORANGE, pal::YELLOW, pal::GREEN,
                                 pal::CYAN, pal::BLUE,   pal::VIOLET, pal::PINK};
    BITMAP* b = paint_new(7, 7);
    // A plus of mid shade, a lighter 3 by 3 core and the brightest ramp entry at the centre pixel.
    hline(b, 0, 3, 6, RAMPS[colour] + 10);
    vline(b, 3, 0, 6, RAMPS[colour] + 10);
    rectfill(b, 2, 2, 4, 4, RAMPS[colour] + 12);
    putpixel(b, 3, 3, RAMPS[colour] + 15);
    return b;
}

// Light panel: the game prints the replay name in colour 30 and a progress bar in colour 41 on it.
BITMAP* replay_panel()
{
    BITMAP* b = paint_new(140, 40);
    paint_bevel(b, 0, 0, 139, 39, pal::ICE + 13, pal::WHITE, pal::ICE + 9, pal::INK);
    rectfill(b, 10, 29, 127, 30, pal::ICE + 10);
    circlefill(b, 131, 8, 4, pal::RED + 10); // recording light
    return b;
}

BITMAP* replay_icon(int which)
{
    BITMAP* b = paint_new(9, 9);
    // Three triangles in a 9 by 9 square: pointing left, right and up, in that order. Only the
    // third, the jump icon, is green.
    int tri[3][6] = {{0, 4, 7, 0, 7, 8}, {8, 4, 1, 0, 1, 8}, {4, 0, 0, 7, 8, 7}};
    rectfill(b, 0, 0, 8, 8, pal::INK);
    polygon(b, 3, tri[which], which == 2 ? pal::GREEN + 12 : pal::YELLOW + 12);
    return b;
}

} // namespace

BITMAP* pictures_play_field(int index)
{
    if (index == gd::BRICK)
        return brick();
    if (index == gd::CLOCK_FACE)
        return clock_face();
    if (index == gd::CLOCK_HAND)
        return clock_hand();
    if (index == gd::COMBO_BADGE)
        return combo_badge();
    if (index == gd::COMBO_FILL)
        return combo_fill();
    if (index == gd::COMBO_FRAME)
        return combo_frame();
    // The range holds 33 indices, three per band; the quotient picks the band's ramp and the
    // remainder the piece. Offset 32 gives band 10 (CYCLE) and piece 2, the right end.
    if (index >= gd::PLATFORM_FIRST && index < gd::PLATFORM_FIRST + 33)
        return platform_piece((index - gd::PLATFORM_FIRST) / 3, (index - gd::PLATFORM_FIRST) % 3);
    if (index == gd::HURRY_BANNER)
        return hurry_banner();
    if (index >= gd::PRAISE_FIRST && index <= gd::PRAISE_FIRST + 9)
        return praise(index - gd::PRAISE_FIRST);
    if (index == gd::WALL)
        return wall();
    if (index >= gd::SIGN_FIRST && index <= gd::SIGN_FIRST + 10)
        return sign(index - gd::SIGN_FIRST);
    if (index >= gd::PARTICLE_FIRST && index <= gd::PARTICLE_FIRST + 7)
        return particle(index - gd::PARTICLE_FIRST);
    if (index == gd::REPLAY_PANEL)
        return replay_panel();
    // `which` is the offset from REPLAY_ICON_LEFT and selects one of replay_icon's three
    // triangles.
    if (index >= gd::REPLAY_ICON_LEFT && index <= gd::REPLAY_ICON_JUMP)
        return replay_icon(index - gd::REPLAY_ICON_LEFT);
    // Null sends pictures_make on to the front-end pictures.
    return nullptr;
}
