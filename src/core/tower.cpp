// The tower window: rows generated from the tower's random source, whose draws per row are part of
// every replay.
#include "core/tower.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int FULL_RIGHT = 40; // full-width floors reach just beyond the right edge
constexpr int TOWER_LEFT = 5;  // ordinary platforms lie within columns 5..34
constexpr int TOWER_SPAN = 30;
constexpr int SLOT_BASE = 29; // slot of the band that holds y 0..14 (band index 0)

struct WidthBand {
    int highest_floor; // inclusive
    int width;         // columns
};

// Widths of ordinary floors from 600 on; no draw is spent on them.
constexpr WidthBand HIGH_WIDTHS[] = {
    {1000, 6}, {1500, 5}, {2000, 4}, {10000, 3}, {2147483647, 2},
};

// Floors 0, 50, ..., 1000, then every 500th: full width, no draw. c is the previous row number.
bool full_width_row(int c) { return (c % 250 == 0 && c / 5 <= 1000) || c % 2500 == 0; }

int high_width(int floor)
{
    for (const WidthBand& band : HIGH_WIDTHS) {
        if (floor <= band.highest_floor)
            return band.width;
    }
    return 2;
}

// Width of ordinary floor n; below floor 600 one draw decides it, even when the range is one.
int ordinary_width(int n, TowerRandom& random)
{
    if (n >= 600)
        return high_width(n);
    int e = std::max(1, (299 - n) / 30);
    return 6 + random_tower_next(random) % e;
}

// Band index of screen y: floor((y + 1) / 16), rounding toward minus infinity.
int band_of(int y)
{
    long long v = static_cast<long long>(y) + 1;
    return static_cast<int>(v >= 0 ? v / ROW_HEIGHT : -((-v + ROW_HEIGHT - 1) / ROW_HEIGHT));
}

// Slot of screen y, or -1 when y lies outside the window.
int slot_of(int y)
{
    int r = SLOT_BASE - band_of(y);
    return (r >= 0 && r < TOWER_ROWS) ? r : -1;
}

} // namespace

void tower_clear(TowerLayout& t)
{
    // Fields that empty rows never use are zeroed too, so that equal games hold equal bytes.
    for (Floor& f : t.rows)
        f = Floor{-1, 0, 0, 0, 0, 0};
    t.scroll = 0;
}

void tower_add_row(TowerLayout& t, TowerRandom& random)
{
    int c = t.rows[TOWER_ROWS - 1].number;
    std::memmove(&t.rows[0], &t.rows[1], sizeof(Floor) * (TOWER_ROWS - 1));
    Floor& f = t.rows[TOWER_ROWS - 1];
    f.number = c + 1;
    f.style = std::min(c / 500, 10);
    if (full_width_row(c)) {
        f.kind = 0;
        f.left = 0;
        f.right = FULL_RIGHT;
    } else if (c % 5 != 0) {
        f.kind = -1;
        f.left = 0;
        f.right = 0;
    } else {
        int w = ordinary_width((c + 1) / 5, random);
        f.kind = 0;
        f.left = TOWER_LEFT + random_tower_next(random) % (TOWER_SPAN - w);
        f.right = f.left + w;
    }
    f.sign = (c % 50 == 0) ? (c + 1) / 5 : 0;
}

int tower_row_number_at(const TowerLayout& t, int y)
{
    int r = slot_of(y);
    return r < 0 ? 0 : t.rows[r].number;
}

void tower_platform_at(const TowerLayout& t, int y, int& surface, int& left_x, int& right_x)
{
    int r = slot_of(y);
    if (r < 0 || t.rows[r].kind != 0)
        return;
    left_x = t.rows[r].left * 16 - 2;
    right_x = t.rows[r].right * 16 + 17;
    surface = band_of(y) * ROW_HEIGHT + t.scroll % ROW_HEIGHT;
}
