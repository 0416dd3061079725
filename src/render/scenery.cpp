#include "render/scenery.h"

#include <algorithm>
#include <cstdlib>

#include "core/random.h"
#include "platform/gamedata.h"

namespace {

constexpr int SHADE_FIRST = 16;
constexpr int SHADE_LAST = 31;
constexpr int SCRATCH_ROWS = 128;
constexpr int STRIP_TOP = 32; // scratch rows 32..95 become the strip
constexpr int STRIP_ROWS = 64;
constexpr int BRICK_HEIGHT = 32;
constexpr int BRICKS_PER_SIDE = 15;
constexpr int WALL_PERIOD = 84;     // pixels climbed per repetition of the wall pattern
constexpr double WALL_RATE = 1.476; // wall pixels per pixel climbed
constexpr int WALL_SEGMENT = 124;   // rows of one wall picture

int clamp_shade(int c) { return std::clamp(c, SHADE_FIRST, SHADE_LAST); }

// Bricks narrow toward both sides, as on a round tower; alternate rows are staggered by half a brick.
void lay_bricks(BITMAP* scratch, BITMAP* brick)
{
    for (int i = 0; i < SCRATCH_ROWS / BRICK_HEIGHT; i++) {
        int o = (i % 2 == 0) ? 32 : 0;
        for (int n = 0; n < BRICKS_PER_SIDE; n++) {
            int w = 64 - o / 4;
            stretch_sprite(scratch, brick, 320 + o - w / 2, BRICK_HEIGHT * i, w, BRICK_HEIGHT);
            stretch_sprite(scratch, brick, 320 - o - w / 2, BRICK_HEIGHT * i, w, BRICK_HEIGHT);
            o += w;
        }
    }
}

// Darkest at the centre column, lighter toward the sides, with one shade of noise either way.
void shade(BITMAP* scratch, DecorRandom& random)
{
    double lowering[640];
    for (int x = 0; x < 640; x++) {
        int d = std::abs(x - 320) / 6;
        lowering[x] = 8.0 * fixcos(ftofix(d)) / 65536.0;
    }
    for (int y = 0; y < SCRATCH_ROWS; y++) {
        unsigned char* line = scratch->line[y];
        for (int x = 0; x < 640; x++) {
            int c = line[x];
            if (c < SHADE_FIRST || c > SHADE_LAST)
                c = 20;
            double v = c - lowering[x];
            line[x] = clamp_shade(static_cast<int>(v + (random_next(random) % 3) - 1));
        }
    }
}

// In place: pixels above and to the left are already blurred when a pixel is computed.
void blur(BITMAP* scratch)
{
    for (int y = STRIP_TOP; y < STRIP_TOP + STRIP_ROWS; y++) {
        unsigned char* up = scratch->line[y - 1];
        unsigned char* mid = scratch->line[y];
        unsigned char* down = scratch->line[y + 1];
        for (int x = 1; x < 639; x++) {
            int sum = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + 2 * mid[x] + mid[x + 1] + down[x - 1] + down[x] +
                      down[x + 1];
            mid[x] = clamp_shade(sum / 10);
        }
    }
}

void print_sign_number(BITMAP* target, int cx, int top, int number)
{
    FONT* f = gd_font(gd::FONT_SMALL);
    static const int outline[4][2] = {{1, 17}, {2, 16}, {0, 16}, {1, 15}};
    for (const auto& o : outline)
        textprintf_centre_ex(target, f, cx + o[0], top + o[1], 1, -1, "%d", number);
    textprintf_centre_ex(target, f, cx + 1, top + 16, 15, -1, "%d", number);
}

void draw_platform(BITMAP* target, const Floor& row, int surface, int start_floor)
{
    int g = scenery_platform_object(row, start_floor);
    int top = surface - 6;
    draw_sprite(target, gd_bitmap(g), row.left * 16 - 5, top);
    for (int c = row.left + 1; c <= row.right - 1; c++)
        draw_sprite(target, gd_bitmap(g + 1), 16 * c, top);
    draw_sprite(target, gd_bitmap(g + 2), row.right * 16, top);
}

void draw_sign(BITMAP* target, const Floor& row, int surface, int start_floor)
{
    BITMAP* sign = gd_bitmap(scenery_sign_object(row, start_floor));
    int x = (row.left + (row.right - row.left) / 2) * 16;
    draw_sprite(target, sign, x, surface + 10);
    print_sign_number(target, x + sign->w / 2, surface, row.sign);
}

// Graphics band of a row; a stored start floor out of range must not pick a foreign object.
int band(const Floor& row, int start_floor) { return std::max(0, row.style + start_floor); }

} // namespace

int scenery_platform_object(const Floor& row, int start_floor)
{
    int g = std::min(gd::PLATFORM_FIRST + 3 * band(row, start_floor), 37);
    return row.number / 500 > 9 ? g + 3 : g;
}

int scenery_sign_object(const Floor& row, int start_floor)
{
    int s = std::min(gd::SIGN_FIRST + band(row, start_floor), 78);
    return row.number / 500 >= 10 ? s + 1 : s;
}

void build_tower_background(DecorRandom& random)
{
    BITMAP* scratch = back_buffer;
    // Cleared first, so the mortar between the bricks never keeps what the last screen left there.
    rectfill(scratch, 0, 0, 639, SCRATCH_ROWS - 1, 0);
    lay_bricks(scratch, gd_bitmap(gd::BRICK));
    shade(scratch, random);
    blur(scratch);
    blit(scratch, strip_buffer, 0, STRIP_TOP, 0, 0, 640, STRIP_ROWS);
}

void scenery_draw_background(BITMAP* target, const TowerLayout& tower)
{
    int b = (tower.scroll % 128) / 2;
    for (int k = -1; k <= 7; k++)
        blit(strip_buffer, target, 60, 0, 60, STRIP_ROWS * k + b, 520, STRIP_ROWS);
}

void scenery_draw_platforms(BITMAP* target, const TowerLayout& tower, int start_floor, bool show_numbers)
{
    int s = tower.scroll % ROW_HEIGHT;
    for (int r = TOWER_ROWS - 1; r >= 0; r--) {
        const Floor& row = tower.rows[r];
        int surface = 464 - ROW_HEIGHT * r + s;
        if (row.kind == 0) {
            draw_platform(target, row, surface, start_floor);
            if (show_numbers)
                textprintf_ex(target, font, 520, surface, 15, -1, "%d", (row.number - 1) / 5);
        }
        if (row.sign != 0)
            draw_sign(target, row, surface, start_floor);
    }
}

void scenery_draw_walls(BITMAP* target, const TowerLayout& tower)
{
    int f = static_cast<int>((tower.scroll % WALL_PERIOD) * WALL_RATE);
    BITMAP* wall = gd_bitmap(gd::WALL);
    for (int j = 0; j < 5; j++) {
        int y = -WALL_SEGMENT + WALL_SEGMENT * j + f;
        draw_sprite(target, wall, 565, y);
        draw_sprite_h_flip(target, wall, -57, y);
    }
}
