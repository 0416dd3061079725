// Pictures of the menus, panels, title screens and the replay browser.
#include "pictures.h"

#include "paint.h"
#include "palette.h"
#include "platform/gamedata_layout.h"

#include <cmath>

namespace {

// Fields are top, bottom, outline, outline width and shadow, where 0 means no outline or shadow.
// GOLD ramps yellow from shade 15 to 7 with a two-pixel ink outline and a shadow. ICY has a
// one-pixel outline. PLAIN is flat white.
const TextStyle GOLD{pal::YELLOW + 15, pal::YELLOW + 7, pal::INK, 2, pal::INK};
const TextStyle ICY{pal::ICE + 15, pal::ICE + 8, pal::INK, 1, 0};
const TextStyle PLAIN{pal::WHITE, pal::WHITE, 0, 1, 0};

// Draws a gradient from shade 7 to 3 of the band starting at ramp, an ink edge, then frames in
// shades 12 and 9 inset by one and three pixels.
BITMAP* panel(int w, int h, int ramp)
{
    BITMAP* b = paint_new(w, h);
    paint_vgradient(b, 0, 0, w - 1, h - 1, ramp + 7, ramp + 3);
    rect(b, 0, 0, w - 1, h - 1, pal::INK);
    rect(b, 1, 1, w - 2, h - 2, ramp + 12);
    rect(b, 3, 3, w - 4, h - 4, ramp + 9);
    return b;
}

// Fitted over the message panel's 33x32 answer boxes (the icon is drawn one pixel up and left).
BITMAP* answer_icon(bool yes)
{
    // Each stroke is five lines shifted by t from -2 to 2. This makes a thick tick through (7,16),
    // (14,23) and (27,9), or a thick cross.
    BITMAP* b = paint_new(34, 33);
    rect(b, 0, 0, 33, 32, pal::INK);
    if (yes) {
        for (int t = -2; t <= 2; t++) {
            line(b, 7, 16 + t, 14, 23 + t, pal::GREEN + 9);
            line(b, 14, 23 + t, 27, 9 + t, pal::GREEN + 9);
        }
    } else {
        for (int t = -2; t <= 2; t++) {
            line(b, 9 + t, 8, 25 + t, 24, pal::RED + 9);
            line(b, 25 + t, 8, 9 + t, 24, pal::RED + 9);
        }
    }
    return b;
}

BITMAP* game_over_panel()
{
    BITMAP* b = panel(420, 240, pal::BLUE);
    // Text is placed by its horizontal centre, as in every pictures_text call here, so 210 is half
    // the panel width.
    pictures_text(b, Face::BEBAS, 64, "GAME OVER", 210, 14, {pal::CYCLE, pal::CYCLE + 15, pal::INK, 2, 0});
    hline(b, 20, 92, 399, pal::BLUE + 12);
    return b;
}

// Three variants of the title: the sparkle moves from letter to letter.
BITMAP* logo(int variant)
{
    BITMAP* b = paint_new(300, 110);
    pictures_text(b, Face::LOBSTER, 72, "Krestal", 150, 0,
                  {pal::ORANGE + 15, pal::ORANGE + 7, pal::INK, 3, pal::GREY + 2});
    // Variant 0 puts the sparkle at (60, 22), 1 at (145, 62) and 2 at (230, 22). The star is a
    // plus sign with eight-pixel arms.
    int sx = 60 + variant * 85, sy = 22 + (variant % 2) * 40;
    for (int r = 0; r < 9; r++) {
        putpixel(b, sx + r, sy, pal::WHITE), putpixel(b, sx - r, sy, pal::WHITE);
        putpixel(b, sx, sy + r, pal::WHITE), putpixel(b, sx, sy - r, pal::WHITE);
    }
    circlefill(b, sx, sy, 2, pal::YELLOW + 15);
    return b;
}

// Centred at y 180; the game writes its prompt at y 260 and the letters at x 300, 320, 340, y 330.
BITMAP* initials_panel()
{
    BITMAP* b = panel(320, 190, pal::VIOLET);
    for (int i = 0; i < 3; i++) {
        // The box centres 140, 160 and 180 land on 300, 320 and 340 once the panel is centred on a
        // 640-wide screen (left edge 160).
        int x = 160 + (i - 1) * 20;
        rectfill(b, x - 9, 146, x + 9, 178, pal::VIOLET + 1);
        rect(b, x - 9, 146, x + 9, 178, pal::VIOLET + 11);
    }
    return b;
}

BITMAP* fun_picture()
{
    BITMAP* b = paint_new(106, 60);
    circlefill(b, 30, 30, 26, pal::YELLOW + 12);
    circle(b, 30, 30, 26, pal::INK);
    circlefill(b, 21, 22, 4, pal::INK), circlefill(b, 39, 22, 4, pal::INK);
    // Allegro arc angles run 256 to a full turn, counter-clockwise from the right. So 148 to 236
    // surrounds 192, the bottom of the face, and three radii thicken the smile.
    for (int r = 14; r <= 16; r++)
        arc(b, 30, 30, itofix(148), itofix(236), r, pal::INK);
    pictures_text(b, Face::LOBSTER, 24, "Fun!", 80, 12, {pal::CYCLE, pal::CYCLE + 15, pal::INK, 1, 0});
    return b;
}

BITMAP* instructions()
{
    BITMAP* b = paint_new(640, 480);
    BITMAP* p = panel(560, 380, pal::SKY);
    // The panel is copied to (40, 50), which centres 560 in 640, and is then freed. The text lines
    // end at y 350 and the footer at 396, inside the panel's bottom edge at 430.
    blit(p, b, 0, 0, 40, 50, p->w, p->h);
    destroy_bitmap(p);
    pictures_text(b, Face::BEBAS, 48, "HOW TO PLAY", 320, 62, GOLD);
    const char* lines[] = {
        "Climb the tower as high as you can.", "Arrows run, space jumps.",   "The faster you run, the higher you jump.",
        "Jump over several floors at once",    "for combos and big points.", "Don't fall off the bottom!"};
    for (int i = 0; i < 6; i++)
        pictures_text(b, Face::SPARTAN, 22, lines[i], 320, 140 + i * 42, ICY);
    pictures_text(b, Face::BEBAS, 26, "PRESS JUMP TO GO BACK", 320, 396, {pal::CYCLE, pal::CYCLE + 15, pal::INK, 1, 0});
    return b;
}

// Points right; the menu puts its right edge at the text's x and its top 8 pixels above the text.
BITMAP* menu_cursor()
{
    BITMAP* b = paint_new(32, 40);
    int tri[6] = {4, 10, 28, 22, 4, 34};
    polygon(b, 3, tri, pal::ORANGE + 11);
    int inner[6] = {8, 17, 20, 22, 8, 27};
    polygon(b, 3, inner, pal::YELLOW + 14);
    // The outline comes after both fills so the ink follows the edge of the whole arrow, whose tip
    // is at (28, 22).
    paint_outline(b, pal::INK);
    return b;
}

BITMAP* browser_keys()
{
    BITMAP* b = panel(84, 150, pal::STEEL);
    const char* lines[] = {"KEYS", "ENTER play", "DEL delete", "F1 folder", "N S C F", "sort"};
    for (int i = 0; i < 6; i++)
        pictures_text(b, Face::DEJAVU, i ? 9 : 12, lines[i], 42, 8 + i * 22, i ? PLAIN : ICY);
    return b;
}

BITMAP* browser_reel()
{
    BITMAP* b = paint_new(84, 64);
    circlefill(b, 42, 32, 28, pal::GREY + 4);
    circle(b, 42, 32, 28, pal::INK);
    for (int i = 0; i < 6; i++) {
        // Six holes sit at 60-degree steps on a 16-pixel radius, rounded to whole pixels. For
        // example, i = 1 gives (42+8, 32+14) = (50, 46).
        double a = i * M_PI / 3;
        circlefill(b, 42 + static_cast<int>(std::lround(std::cos(a) * 16)),
                   32 + static_cast<int>(std::lround(std::sin(a) * 16)), 6, pal::GREY + 1);
    }
    circlefill(b, 42, 32, 4, pal::RED + 10);
    return b;
}

// Sort legend, 2x2 cells; the markers 81..84 are drawn over the chosen cell.
const char* const SORT_LABELS[4] = {"COMBO", "FLOOR", "NAME", "SCORE"}; // objects 81..84
// Cells pair with SORT_LABELS by index. Labels are centred 16 pixels into their cell, which is
// half the 32-pixel marker width.
const int SORT_CELLS[4][2] = {{44, 26}, {10, 26}, {10, 14}, {44, 14}};

BITMAP* sort_box()
{
    BITMAP* b = panel(78, 40, pal::STEEL);
    pictures_text(b, Face::DEJAVU, 8, "SORT", 39, 2, PLAIN);
    for (int i = 0; i < 4; i++)
        pictures_text(b, Face::DEJAVU, 7, SORT_LABELS[i], SORT_CELLS[i][0] + 16, SORT_CELLS[i][1],
                      {pal::GREY + 10, pal::GREY + 10, 0, 1, 0});
    return b;
}

BITMAP* sort_marker(int which)
{
    // Draws a yellow tag with an ink border and an ink label. `which` indexes SORT_LABELS, so it
    // must be 0 to 3.
    BITMAP* b = paint_new(32, 11, pal::YELLOW + 10);
    rect(b, 0, 0, 31, 10, pal::INK);
    pictures_text(b, Face::DEJAVU, 7, SORT_LABELS[which], 16, 0, {pal::INK, pal::INK, 0, 1, 0});
    return b;
}

BITMAP* menu_top_picture()
{
    BITMAP* b = paint_new(360, 200);
    // A trapezoid 120 wide at y 196 narrowing to 80 at y 20, with courses every 18 rows, wooden
    // bands every 36, and six merlons spaced 16 pixels apart from x 214.
    int tower[8] = {200, 196, 220, 20, 300, 20, 320, 196};
    polygon(b, 4, tower, pal::STONE + 6);
    for (int y = 30; y < 196; y += 18)
        hline(b, 212, y, 308, pal::STONE + 12);
    for (int y = 40; y < 190; y += 36)
        rectfill(b, 226, y, 294, y + 5, pal::WOOD + 9);
    rectfill(b, 214, 8, 306, 20, pal::STONE + 4);
    for (int x = 214; x < 306; x += 16)
        rectfill(b, x, 2, x + 8, 8, pal::STONE + 4);
    pictures_text(b, Face::LOBSTER, 34, "climb higher!", 110, 120, {pal::CYCLE, pal::CYCLE + 15, pal::INK, 2, 0});
    paint_outline(b, pal::INK);
    return b;
}

// Night sky over a ring of hills, with the tower rising in the middle distance.
BITMAP* background()
{
    BITMAP* b = paint_new(640, 480);
    paint_vgradient(b, 0, 0, 639, 479, pal::SKY + 1, pal::SKY + 11);
    for (int i = 0; i < 90; i++)
        putpixel(b, paint_random() % 640, paint_random() % 240, pal::GREY + 9 + paint_random() % 7);
    circlefill(b, 540, 80, 30, pal::YELLOW + 14);
    // A sky-coloured disc shifted 12 right and 8 up covers part of the yellow one, leaving a
    // crescent.
    circlefill(b, 552, 72, 28, pal::SKY + 2);
    for (int x = 0; x < 640; x++) { // far hills, then near hills
        // The far line swings about 31 pixels around y 360 and the near line about 36 around 400.
        // The near gradient is drawn second, so it covers the far fill from its line down.
        int far = 360 + static_cast<int>(22 * std::sin(x / 95.0 + 2) + 9 * std::sin(x / 31.0));
        vline(b, x, far, 479, pal::SKY + 3);
        int near = 400 + static_cast<int>(26 * std::sin(x / 70.0) + 10 * std::sin(x / 23.0 + 1));
        paint_vgradient(b, x, near, x, 479, pal::GREEN + 5, pal::GREEN + 1);
    }
    return b;
}

} // namespace

BITMAP* pictures_front_end(int index)
{
    switch (index) {
    case gd::BROWSER_FRAME: return browser_reel();
    case gd::ICON_NO: return answer_icon(false);
    case gd::ICON_YES: return answer_icon(true);
    case gd::GAME_OVER_PANEL: return game_over_panel();
    case gd::LOGO_FIRST:
    case gd::LOGO_FIRST + 1:
    // The logo cases pass variants 0 to 2, and the markers after the sort box pass 0 to 3. Any
    // other index returns nullptr.
    case gd::LOGO_FIRST + 2: return logo(index - gd::LOGO_FIRST);
    case gd::INITIALS_PANEL: return initials_panel();
    case gd::FUN_MODE_PICTURE: return fun_picture();
    case gd::HIGHSCORE_PANEL: return panel(270, 200, pal::BLUE);
    case gd::INSTRUCTIONS: return instructions();
    case gd::MENU_CURSOR: return menu_cursor();
    case gd::PANEL_BACKGROUND: return panel(430, 430, pal::SKY);
    case gd::BROWSER_PICTURE: return browser_keys();
    case gd::BROWSER_ICON_FIRST: return sort_box();
    case gd::BROWSER_ICON_FIRST + 1:
    case gd::BROWSER_ICON_FIRST + 2:
    case gd::BROWSER_ICON_FIRST + 3:
    case gd::BROWSER_ICON_FIRST + 4: return sort_marker(index - gd::BROWSER_ICON_FIRST - 1);
    case gd::MENU_TOP_PICTURE: return menu_top_picture();
    case gd::BACKGROUND: return background();
    default: return nullptr;
    }
}
