#include "fonts.h"

#include "glyphs.h"
#include "paint.h"
#include "palette.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int GRID_COLUMNS = 16;
constexpr int STEP_BACK = 0xA4;

using Special = BITMAP* (*)(int cell_h);

struct FontSpec {
    const char* file;
    Face face;
    int size;
    int cell_h;
    int top_pad;
    TextStyle style;
    std::map<int, Special> specials;
    std::vector<int> extra; // characters beyond printable ASCII
};

// Menu font bar cells: "}" a full cell, "{" an empty one (drawn side by side as a slider).
BITMAP* bar_cell(int cell_h, bool full)
{
    BITMAP* b = paint_new(14, cell_h);
    int y0 = cell_h / 2 - 9, y1 = cell_h / 2 + 9;
    if (full)
        paint_vgradient(b, 2, y0, 11, y1, pal::YELLOW + 15, pal::YELLOW + 6);
    else
        rectfill(b, 2, y0, 11, y1, pal::GREY + 3);
    rect(b, 1, y0 - 1, 12, y1 + 1, pal::INK);
    return b;
}
BITMAP* bar_full(int h) { return bar_cell(h, true); }
BITMAP* bar_empty(int h) { return bar_cell(h, false); }

// Small-font icons, one colour: "}" a folder, "{" a file with a folded corner.
BITMAP* folder_icon(int cell_h)
{
    BITMAP* b = paint_new(13, cell_h);
    int y = cell_h - 13;
    rectfill(b, 1, y + 2, 5, y + 3, pal::WHITE);
    rectfill(b, 1, y + 4, 11, y + 11, pal::WHITE);
    return b;
}
BITMAP* file_icon(int cell_h)
{
    BITMAP* b = paint_new(11, cell_h);
    int y = cell_h - 14;
    rectfill(b, 1, y + 1, 6, y + 12, pal::WHITE);
    rectfill(b, 7, y + 4, 9, y + 12, pal::WHITE);
    line(b, 7, y + 1, 9, y + 3, pal::WHITE);
    putpixel(b, 2, y + 4, 0), hline(b, 2, y + 6, 8, 0), hline(b, 2, y + 8, 8, 0), hline(b, 2, y + 10, 8, 0);
    return b;
}

// Title font signs of the initials entry: 0xA4 steps back (a left arrow), "%" confirms (a tick).
BITMAP* step_back_sign(int cell_h)
{
    BITMAP* b = paint_new(22, cell_h);
    int cy = cell_h / 2;
    int tri[6] = {2, cy, 10, cy - 8, 10, cy + 8};
    polygon(b, 3, tri, pal::RED + 12);
    rectfill(b, 10, cy - 3, 19, cy + 3, pal::RED + 12);
    paint_outline(b, pal::INK);
    return b;
}
BITMAP* confirm_sign(int cell_h)
{
    BITMAP* b = paint_new(22, cell_h);
    int cy = cell_h / 2;
    for (int t = -2; t <= 2; t++) {
        line(b, 3, cy + t, 8, cy + 6 + t, pal::GREEN + 12);
        line(b, 8, cy + 6 + t, 18, cy - 7 + t, pal::GREEN + 12);
    }
    paint_outline(b, pal::INK);
    return b;
}

// The cell keeps the glyph's advance; the outline and shadow use the glyph's own side bearings
// where it has them, so outlined letters sit no further apart than plain ones.
BITMAP* text_cell(const FontSpec& f, int ch)
{
    Mask m = glyphs_text(f.face, f.size, std::string(1, static_cast<char>(ch)));
    int pad = f.style.outline ? f.style.outline_width : 0, shadow = f.style.shadow ? 1 : 0;
    int ink_left = m.w, ink_right = -1;
    for (int x = 0; x < m.w; x++)
        for (int y = 0; y < m.h; y++)
            if (m.at(x, y)) {
                if (x < ink_left)
                    ink_left = x;
                ink_right = x;
            }
    int origin = ink_right < 0 || ink_left >= pad ? 0 : pad - ink_left;
    int advance = glyphs_advance(f.face, f.size, ch);
    int w = std::max(origin + advance, origin + ink_right + 1 + pad + shadow);
    BITMAP* b = paint_new(w, f.cell_h);
    glyphs_paint(b, m, origin, f.top_pad, f.style);
    if (f.style.outline)
        paint_outline(b, f.style.outline, f.style.outline_width);
    if (f.style.shadow)
        paint_shadow(b, f.style.shadow, 1, 1);
    return b;
}

BITMAP* glyph_cell(const FontSpec& f, int ch)
{
    auto s = f.specials.find(ch);
    return s != f.specials.end() ? s->second(f.cell_h) : text_cell(f, ch);
}

// Cells on a grid of index 255, one pixel apart, as the datafile tool reads a bitmap font.
bool write_grid(const FontSpec& f, const std::vector<int>& chars, const std::string& path)
{
    std::vector<BITMAP*> cells;
    int rows = (static_cast<int>(chars.size()) + GRID_COLUMNS - 1) / GRID_COLUMNS, width = 1;
    for (size_t i = 0; i < chars.size(); i += GRID_COLUMNS) {
        int w = 1;
        for (size_t j = i; j < chars.size() && j < i + GRID_COLUMNS; j++) {
            cells.push_back(glyph_cell(f, chars[j]));
            w += cells.back()->w + 1;
        }
        if (w > width)
            width = w;
    }
    BITMAP* grid = paint_new(width + 1, rows * (f.cell_h + 1) + 2, pal::SHEET_BG);
    for (size_t i = 0; i < cells.size(); i++) {
        int row = static_cast<int>(i) / GRID_COLUMNS, x = 1;
        for (size_t j = row * GRID_COLUMNS; j < i; j++)
            x += cells[j]->w + 1;
        blit(cells[i], grid, 0, 0, x, 1 + row * (f.cell_h + 1), cells[i]->w, f.cell_h);
    }
    bool ok = paint_save(grid, path);
    for (BITMAP* c : cells)
        destroy_bitmap(c);
    destroy_bitmap(grid);
    return ok;
}

bool write_font(const FontSpec& f, const std::string& dir)
{
    std::vector<int> ascii;
    for (int c = 0x20; c <= 0x7E; c++)
        ascii.push_back(c);
    std::string base = dir + "/" + f.file;
    if (!write_grid(f, ascii, base + "_ascii.pcx"))
        return false;
    std::string script = base + "_ascii.pcx 0x20 0x7E\n";
    for (int c : f.extra) {
        char name[32];
        std::snprintf(name, sizeof name, "_%02x.pcx", c);
        if (!write_grid(f, {c}, base + name))
            return false;
        char range[32];
        std::snprintf(range, sizeof range, " 0x%X 0x%X\n", c, c);
        script += base + name + range;
    }
    FILE* out = std::fopen((base + ".txt").c_str(), "w");
    if (!out)
        return false;
    std::fputs(script.c_str(), out);
    return std::fclose(out) == 0;
}

} // namespace

bool fonts_write(const std::string& dir)
{
    // Menu and HUD: warm gold letters, ink outline and shadow; cells tall enough for a 26-pixel menu step.
    FontSpec menu{"font43",
                  Face::SPARTAN,
                  24,
                  38,
                  7,
                  {pal::YELLOW + 15, pal::YELLOW + 7, pal::INK, 2, pal::INK},
                  {{'}', bar_full}, {'{', bar_empty}},
                  {}};
    // Titles, scroller, initials: icy capitals.
    FontSpec title{"font44",
                   Face::BEBAS,
                   24,
                   28,
                   3,
                   {pal::ICE + 15, pal::ICE + 8, pal::INK, 1, pal::BLUE + 2},
                   {{STEP_BACK, step_back_sign}, {'%', confirm_sign}},
                   {STEP_BACK}};
    // Small one-colour text drawn in a colour of the caller's choice.
    FontSpec small{
        "font45", Face::DEJAVU, 11, 15, 1, {pal::WHITE, pal::WHITE, 0, 1, 0}, {{'}', folder_icon}, {'{', file_icon}},
        {}};
    return write_font(menu, dir) && write_font(title, dir) && write_font(small, dir);
}
