/*
 * Makes the game's icon. A single 768-pixel palette picture is drawn: an ink-rimmed rounded sky
 * tile, a platform built from three scenery pictures, and a character frame above it. It is shrunk
 * to each size as straight-alpha RGBA and written as <icon_dir>/NxN/apps/krestal.png. The 64-pixel
 * copy also goes into a C header as an ARGB array and an XPM. icon_write builds the palette and
 * master once and frees the master after the loop.
 */
#include "icon.h"

#include "character.h"
#include "pack.h"
#include "paint.h"
#include "palette.h"
#include "pictures.h"
#include "png.h"

#include <cstdio>
#include <map>
#include <vector>

namespace {

// Drawn once at 768 pixels, which every size divides, then averaged down block by block.
constexpr int MASTER = 768;
// 768 divides every size exactly (48, 32, 24, 16, 12, 6 and 3), so shrink always averages whole
// blocks. WINDOW_SIZE must be in this list or the header is never written.
constexpr int SIZES[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int WINDOW_SIZE = 64;
constexpr int ART_SCALE = 8; // game pixels to master pixels

struct Rgba {
    std::vector<uint8_t> px; // 4 bytes a pixel, straight alpha
    int size;
};

void rounded_box(BITMAP* b, int x0, int y0, int x1, int y1, int r, int colour)
{
    rectfill(b, x0 + r, y0, x1 - r, y1, colour);
    rectfill(b, x0, y0 + r, x1, y1 - r, colour);
    for (int cx : {x0 + r, x1 - r})
        for (int cy : {y0 + r, y1 - r})
            circlefill(b, cx, cy, r, colour);
}

// Sky from light at the top to deeper at the bottom, inside the rounded tile with its ink rim.
void draw_tile(BITMAP* b)
{
    // The ink box (inset 24, radius 120) and the mask (inset 42, radius 102) share their corner
    // centres, leaving an even 18-pixel rim. The rectangular gradient is copied only where the
    // mask is set.
    rounded_box(b, 24, 24, MASTER - 25, MASTER - 25, 120, pal::INK);
    BITMAP* mask = paint_new(MASTER, MASTER);
    rounded_box(mask, 42, 42, MASTER - 43, MASTER - 43, 102, 1);
    BITMAP* sky = paint_new(MASTER, MASTER);
    paint_vgradient(sky, 0, 42, MASTER - 1, MASTER - 43, pal::SKY + 13, pal::SKY + 7);
    for (int y = 0; y < MASTER; y++)
        for (int x = 0; x < MASTER; x++)
            if (getpixel(mask, x, y))
                putpixel(b, x, y, getpixel(sky, x, y));
    destroy_bitmap(sky);
    destroy_bitmap(mask);
}

// A platform of the first graphics band: left end, middle, right end, its top at y.
void draw_platform(BITMAP* b, int cx, int y)
{
    BITMAP* parts[3] = {pictures_make(10), pictures_make(11), pictures_make(12)};
    int w = 0;
    for (BITMAP* p : parts)
        w += p->w * ART_SCALE;
    // The scaled widths are summed first so the platform can be centred on cx. Each part is a new
    // bitmap and is freed once drawn.
    int x = cx - w / 2;
    for (BITMAP* p : parts) {
        stretch_sprite(b, p, x, y, p->w * ART_SCALE, p->h * ART_SCALE);
        x += p->w * ART_SCALE;
        destroy_bitmap(p);
    }
}

BITMAP* draw_master()
{
    BITMAP* b = paint_new(MASTER, MASTER);
    draw_tile(b);
    draw_platform(b, MASTER / 2, 540);
    // Gorvin rising off the platform, drawn a little larger than the scenery.
    constexpr int HERO_SCALE = ART_SCALE + 1;
    BITMAP* leap = character_frame(5); // rising, arms up
    // The figure is scaled by 9 and centred, with its bottom at y 522, 18 pixels above the
    // platform's top.
    stretch_sprite(b, leap, MASTER / 2 - leap->w * HERO_SCALE / 2, 522 - leap->h * HERO_SCALE, leap->w * HERO_SCALE,
                   leap->h * HERO_SCALE);
    destroy_bitmap(leap);
    return b;
}

// Converts six-bit palette components to eight bits with rounding: 63 gives 255 and 32 gives 130.
int to_8bit(int six) { return (six * 255 + 31) / 63; }

// Averages factor x factor blocks of the master with premultiplied alpha; index 0 is transparent.
Rgba shrink(BITMAP* master, const PALETTE pal, int size)
{
    // At size 64, f is 12, so each pixel averages 144 master pixels. Colour is the mean of the
    // non-zero samples and alpha is the opaque share, so 36 of 144 gives 63. A block with no
    // opaque samples keeps zero colour.
    int f = MASTER / size;
    Rgba out{std::vector<uint8_t>(size * size * 4), size};
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            long r = 0, g = 0, bl = 0, a = 0;
            for (int v = 0; v < f; v++)
                for (int u = 0; u < f; u++) {
                    int c = getpixel(master, x * f + u, y * f + v);
                    if (c == 0)
                        continue;
                    r += to_8bit(pal[c].r), g += to_8bit(pal[c].g), bl += to_8bit(pal[c].b), a += 255;
                }
            uint8_t* p = &out.px[(y * size + x) * 4];
            long n = a / 255; // opaque samples
            if (n)
                p[0] = r / n, p[1] = g / n, p[2] = bl / n;
            p[3] = static_cast<uint8_t>(a / (f * f));
        }
    return out;
}

void write_argb(FILE* f, const Rgba& icon)
{
    std::fprintf(f, "// Width, height, then ARGB rows top to bottom, as the window manager reads them.\n");
    std::fprintf(f, "static const unsigned long WINDOW_ICON_ARGB[] = {\n  %d, %d,", icon.size, icon.size);
    for (int i = 0; i < icon.size * icon.size; i++) {
        const uint8_t* p = &icon.px[i * 4];
        // Puts alpha in the top byte, then red, green and blue, printing eight values to a line.
        unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
        std::fprintf(f, "%s0x%08lx,", i % 8 == 0 ? "\n  " : " ", argb);
    }
    std::fprintf(f, "\n};\n\n");
}

// Two characters a pixel from the printable set without '"' and '\\'; "  " is transparent.
std::string xpm_key(int n)
{
    // The 94 printable characters minus the quote and backslash leave 92, so two-character keys
    // cover 8464 colours, more than the 4096 pixels at size 64. No key contains a space, so none
    // clashes with the transparent key.
    std::string chars;
    for (int c = 33; c < 127; c++)
        if (c != '"' && c != '\\')
            chars += static_cast<char>(c);
    return std::string(1, chars[n / chars.size()]) + chars[n % chars.size()];
}

void write_xpm(FILE* f, const Rgba& icon)
{
    std::map<unsigned, std::string> keys; // opaque colour to its key
    std::vector<std::string> rows(icon.size), colours;
    for (int y = 0; y < icon.size; y++)
        for (int x = 0; x < icon.size; x++) {
            const uint8_t* p = &icon.px[(y * icon.size + x) * 4];
            if (p[3] < 128) {
                rows[y] += "  ";
                continue;
            }
            unsigned rgb = (p[0] << 16) | (p[1] << 8) | p[2];
            auto found = keys.find(rgb);
            if (found == keys.end()) {
                // Keys are handed out in first-seen order, and colour lines are recorded in the
                // same order. The count in the header adds one for the None entry.
                found = keys.emplace(rgb, xpm_key(static_cast<int>(keys.size()))).first;
                char line[32];
                std::snprintf(line, sizeof line, "%s c #%06X", found->second.c_str(), rgb);
                colours.push_back(line);
            }
            rows[y] += found->second;
        }
    std::fprintf(
        f, "// The same picture for window managers that read the window hints (pixels of alpha < 128 left out).\n");
    std::fprintf(f, "static const char* const WINDOW_ICON_XPM[] = {\n  \"%d %d %zu 2\",\n  \"   c None\",\n", icon.size,
                 icon.size, colours.size() + 1);
    for (const std::string& c : colours)
        std::fprintf(f, "  \"%s\",\n", c.c_str());
    for (const std::string& r : rows)
        std::fprintf(f, "  \"%s\",\n", r.c_str());
    std::fprintf(f, "};\n");
}

bool write_header(const std::string& path, const Rgba& icon)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "#pragma once\n// Made by the data-set generator: the game's icon for its window.\n\n");
    write_argb(f, icon);
    write_xpm(f, icon);
    return std::fclose(f) == 0;
}

} // namespace

bool icon_write(const std::string& icon_dir, const std::string& header)
{
    PALETTE pal;
    palette_build(pal);
    BITMAP* master = draw_master();
    bool ok = true;
    // Because ok is chained with &&, a failure skips later PNGs and the header. Directories are
    // still made and the master is still freed.
    for (int size : SIZES) {
        std::string dir = icon_dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        pack_make_dir(dir);
        Rgba icon = shrink(master, pal, size);
        ok = ok && png_write(dir + "/krestal.png", size, size, icon.px);
        if (size == WINDOW_SIZE)
            ok = ok && write_header(header, icon);
    }
    destroy_bitmap(master);
    return ok;
}
