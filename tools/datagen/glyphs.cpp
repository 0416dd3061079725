/*
 * Turns text into pictures. glyphs_init opens the four font files with FreeType and keeps the
 * library and faces in file-level state until glyphs_done; every other call relies on it having
 * succeeded. glyphs_text lays a string out in two passes and turns each rendered glyph's grey
 * coverage into a one-bit Mask. glyphs_paint colours the mask's inked rows with a vertical ramp.
 * glyphs_picture sizes a new bitmap for the mask plus its outline and shadow, then paints it.
 */
#include "glyphs.h"

#include "paint.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

// Indexed through the Face enum, so the order must stay SPARTAN, BEBAS, LOBSTER, DEJAVU, and
// FACE_COUNT must match the number of entries.
const char* const FONT_FILES[] = {
    "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
    "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
    "/usr/share/fonts/opentype/lobster/lobster.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr int FACE_COUNT = 4;
constexpr int INK_THRESHOLD = 110; // grey coverage 0..255 taken as ink from here

FT_Library library = nullptr;
FT_Face faces[FACE_COUNT] = {};

FT_Face face_at(Face f, int size)
{
    FT_Face face = faces[static_cast<int>(f)];
    // Set on every call because a face holds one pixel size at a time, and the glyph loads and
    // size metrics that follow use it.
    FT_Set_Pixel_Sizes(face, 0, size);
    return face;
}

void blit_glyph(Mask& m, const FT_Bitmap& g, int left, int top)
{
    for (unsigned r = 0; r < g.rows; r++)
        for (unsigned c = 0; c < g.width; c++) {
            int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
            if (x < 0 || y < 0 || x >= m.w || y >= m.h)
                continue;
            if (g.buffer[r * g.pitch + c] >= INK_THRESHOLD)
                m.on[y * m.w + x] = 1;
        }
}

void ink_rows(const Mask& m, int& first, int& last)
{
    first = m.h;
    last = -1;
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++)
            if (m.on[y * m.w + x]) {
                if (y < first)
                    first = y;
                last = y;
            }
}

} // namespace

bool glyphs_init()
{
    if (FT_Init_FreeType(&library))
        return false;
    for (int i = 0; i < FACE_COUNT; i++)
        if (FT_New_Face(library, FONT_FILES[i], 0, &faces[i])) {
            std::fprintf(stderr, "datagen: cannot open font %s\n", FONT_FILES[i]);
            return false;
        }
    return true;
}

void glyphs_done()
{
    for (FT_Face& f : faces)
        if (f)
            FT_Done_Face(f), f = nullptr;
    if (library)
        FT_Done_FreeType(library), library = nullptr;
}

int glyphs_advance(Face f, int size, int ch)
{
    FT_Face face = face_at(f, size);
    if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT))
        return size / 3;
    // Advances are 26.6 fixed point, and adding 32 before the shift rounds them, so 1000 (15.6
    // pixels) gives 16. A character that fails to load counts as a third of the size.
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

Mask glyphs_text(Face f, int size, const std::string& text)
{
    FT_Face face = face_at(f, size);
    Mask m;
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    int descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    int pen = 0, right = 0, left_overhang = 0;
    for (unsigned char ch : text) { // first pass: extent
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot g = face->glyph;
        // The first pass finds the leftmost ink (left_overhang, zero or negative) and the furthest
        // reach of either ink or pen. Characters that fail to load are skipped in both passes, so
        // the two passes agree.
        if (pen + g->bitmap_left < left_overhang)
            left_overhang = pen + g->bitmap_left;
        int end = pen + g->bitmap_left + static_cast<int>(g->bitmap.width);
        pen += static_cast<int>((g->advance.x + 32) >> 6);
        if (end > right)
            right = end;
        if (pen > right)
            right = pen;
    }
    m.w = right - left_overhang;
    m.h = ascent + descent;
    m.baseline = ascent;
    m.on.assign(m.w * m.h, 0);
    // Starting the pen at -left_overhang moves the text right, so a first glyph with bitmap_left
    // -2 starts at column 0. Rows are placed down from the ascent, and blit_glyph clips any ink
    // that falls outside the mask.
    pen = -left_overhang;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot g = face->glyph;
        blit_glyph(m, g->bitmap, pen + g->bitmap_left, ascent - g->bitmap_top);
        pen += static_cast<int>((g->advance.x + 32) >> 6);
    }
    return m;
}

void glyphs_paint(BITMAP* b, const Mask& m, int x, int y, const TextStyle& style)
{
    int first, last;
    ink_rows(m, first, last);
    int rows = last - first + 1;
    for (int my = first; my <= last; my++) {
        // The ramp is linear over the inked rows only: top 15 and bottom 7 over five rows gives
        // 15, 13, 11, 9, 7. A mask with no ink has last below first and paints nothing.
        int colour = rows <= 1 ? style.top : style.top + (style.bottom - style.top) * (my - first) / (rows - 1);
        for (int mx = 0; mx < m.w; mx++)
            if (m.on[my * m.w + mx])
                putpixel(b, x + mx, y + my, colour);
    }
}

BITMAP* glyphs_picture(Face f, int size, const std::string& text, const TextStyle& style)
{
    Mask m = glyphs_text(f, size, text);
    int pad = style.outline ? style.outline_width : 0;
    int extra = style.shadow ? 2 : 0;
    // Leaves room for the outline on every side, plus two pixels to the right and below for the
    // shadow offset.
    BITMAP* b = paint_new(m.w + 2 * pad + extra, m.h + 2 * pad + extra);
    glyphs_paint(b, m, pad, pad, style);
    if (style.outline)
        paint_outline(b, style.outline, style.outline_width);
    if (style.shadow)
        paint_shadow(b, style.shadow, 2, 2);
    return b;
}
