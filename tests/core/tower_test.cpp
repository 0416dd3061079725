// Tower rows: the random draws per row, full-width and ordinary floors, styles, signs and the queries.
#include "core/tower.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Every generated row in order (row m at index m - 1), from a freshly cleared window.
std::vector<Floor> generate_rows(unsigned seed, int count)
{
    // Each add leaves the newest row in the top slot, so it is copied out before the next add
    // replaces it.
    TowerRandom random;
    random_tower_seed(random, seed);
    TowerLayout t;
    tower_clear(t);
    std::vector<Floor> rows;
    for (int i = 0; i < count; ++i) {
        tower_add_row(t, random);
        rows.push_back(t.rows[TOWER_ROWS - 1]);
    }
    return rows;
}

const Floor& floor_row(const std::vector<Floor>& rows, int floor)
{
    // Floor f lies on row 5 * f + 1, which sits at index 5 * f.
    return rows[floor * 5]; // row number 5 * floor + 1
}

// Above floor 600 ordinary floors take no width draw: width 6 up to 1000, 5 up to 1500, 4 up to
// 2000, then 3.
int width_above_600(int floor)
{
    if (floor <= 1000)
        return 6;
    if (floor <= 1500)
        return 5;
    if (floor <= 2000)
        return 4;
    return 3;
}

} // namespace

TEST(Tower, SetupWindowHoldsGroundFloorAndThirtyRows)
{
    TowerRandom random;
    random_tower_seed(random, 7);
    TowerLayout t;
    tower_clear(t);
    for (int i = 0; i < 30; ++i)
        tower_add_row(t, random);
    EXPECT_EQ(t.scroll, 0);
    for (int slot : {0, 1}) {
        // The two slots below the ground hold no row.
        EXPECT_EQ(t.rows[slot].kind, -1);
        EXPECT_EQ(t.rows[slot].number, 0);
    }
    const Floor& ground = t.rows[2];
    EXPECT_EQ(ground.number, 1);
    EXPECT_EQ(ground.kind, 0);
    EXPECT_EQ(ground.left, 0);
    EXPECT_EQ(ground.right, 40);
    EXPECT_EQ(ground.style, 0);
    EXPECT_EQ(ground.sign, 0);
    // The four rows between two floors have no platform.
    for (int slot = 3; slot <= 6; ++slot)
        EXPECT_EQ(t.rows[slot].kind, -1) << slot;
    EXPECT_EQ(t.rows[7].number, 6);
    EXPECT_EQ(t.rows[7].kind, 0);
    EXPECT_EQ(t.rows[31].number, 30);

    int surface = -1, left = 0, right = 0;
    // y 431 is just above the ground, whose full width spans -2 to 657, that is column 0 * 16 - 2
    // to column 40 * 16 + 17.
    tower_platform_at(t, 431, surface, left, right);
    EXPECT_EQ(surface, 432);
    EXPECT_EQ(left, -2);
    EXPECT_EQ(right, 657);
}

// The replay contract: the C library's rand sequence for the seed, which every saved replay was built
// from, is consumed exactly as below, row after row, up to floor 2100.
TEST(Tower, RowsConsumeRandInTheFixedOrder)
{
    const unsigned seed = 12345;
    const int rows_count = 5 * 2100 + 1;
    std::srand(seed);
    // Three draws per row is more than any row takes; k below consumes them in order.
    std::vector<int> draws(3 * rows_count);
    for (int& d : draws)
        d = std::rand();
    std::vector<Floor> rows = generate_rows(seed, rows_count);

    size_t k = 0;
    for (int m = 1; m <= rows_count; ++m) {
        const Floor& f = rows[m - 1];
        int c = m - 1;
        ASSERT_EQ(f.number, m);
        // The style rises every 500 rows and stops at 10; every 50th row, that is every tenth
        // floor, carries a sign with its floor number (m / 5).
        ASSERT_EQ(f.style, std::min(c / 500, 10)) << m;
        ASSERT_EQ(f.sign, c % 50 == 0 ? m / 5 : 0) << m;
        int floor = c / 5;
        bool platform_row = c % 5 == 0;
        // Floors that are multiples of 50 up to 1000, and multiples of 500 beyond, are full width
        // and take no draws.
        bool full = platform_row && ((floor % 50 == 0 && floor <= 1000) || floor % 500 == 0);
        if (!platform_row) {
            ASSERT_EQ(f.kind, -1) << m;
            continue;
        }
        ASSERT_EQ(f.kind, 0) << m;
        if (full) {
            ASSERT_EQ(f.left, 0) << floor;
            ASSERT_EQ(f.right, 40) << floor;
            continue;
        }
        // Below floor 600 the width is drawn first: floor 1 gives 6 + rand % 9, so 6 to 14; from
        // floor 240 the modulus is 1, so always 6. The left column is drawn second, 5 + rand % (30
        // - w), which keeps the right column at 34 at most.
        int w = floor < 600 ? 6 + draws[k++] % std::max(1, (299 - floor) / 30) : width_above_600(floor);
        ASSERT_EQ(f.left, 5 + draws[k++] % (30 - w)) << floor;
        ASSERT_EQ(f.right - f.left, w) << floor;
        ASSERT_LE(f.right, 34) << floor;
    }
}

TEST(Tower, FloorsNamedByTheirShape)
{
    std::vector<Floor> rows = generate_rows(99, 5 * 1501 + 1);
    struct Case {
        int floor;
        int width; // columns from left to right; 40 for full width
        int style;
        int sign;
    };
    const Case cases[] = {
        {0, 40, 0, 0},        {1, -1, 0, 0},       {10, -1, 0, 10},      {50, 40, 0, 50},
        {250, 40, 2, 250},    {600, 40, 6, 600},   {601, 6, 6, 0},       {999, 6, 9, 0},
        {1000, 40, 10, 1000}, {1050, 5, 10, 1050}, {1500, 40, 10, 1500},
    };
    for (const Case& c : cases) {
        const Floor& f = floor_row(rows, c.floor);
        EXPECT_EQ(f.kind, 0) << c.floor;
        if (c.width >= 0) {
            EXPECT_EQ(f.right - f.left, c.width) << c.floor;
        }
        EXPECT_EQ(f.style, c.style) << c.floor;
        EXPECT_EQ(f.sign, c.sign) << c.floor;
    }
    // From floor 240 the width draw's modulus is 1, so every ordinary floor up to 599 is 6 wide.
    for (int floor = 240; floor < 600; ++floor) {
        if (floor % 50 == 0)
            continue;
        EXPECT_EQ(floor_row(rows, floor).right - floor_row(rows, floor).left, 6) << floor;
    }
    for (int floor = 1; floor < 30; ++floor) {
        int w = floor_row(rows, floor).right - floor_row(rows, floor).left;
        EXPECT_GE(w, 6);
        EXPECT_LE(w, 14);
    }
}

TEST(Tower, QueriesMapScreenYToSlots)
{
    TowerLayout t;
    tower_clear(t);
    for (int slot = 0; slot < TOWER_ROWS; ++slot) {
        t.rows[slot].number = 100 + slot;
        t.rows[slot].kind = slot % 2 == 0 ? 0 : -1;
        t.rows[slot].left = 10;
        t.rows[slot].right = 14;
    }
    // With scroll 37 slot 0 covers y 463 to 478 and each slot above starts 16 pixels higher, down
    // to slot 31 at -33 to -18; a platform's surface lies 6 pixels below its slot's top, so slot 0
    // gives 469 and slot 30 gives -11.
    t.scroll = 37; // phase 5
    struct Case {
        int y;
        int number;  // 0: no slot
        int surface; // -1: untouched
    };
    // Odd slots have no platform, so their queries leave surface at -1; y 479 and y -34 lie
    // outside the window and find no slot.
    const Case cases[] = {
        {478, 100, 469}, {463, 100, 469}, {462, 101, -1},  {479, 0, -1},  {-33, 131, -1},
        {-34, 0, -1},    {-18, 131, -1},  {-17, 130, -11}, {14, 129, -1}, {15, 128, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tower_row_number_at(t, c.y), c.number) << c.y;
        int surface = -1, left = 0, right = 0;
        tower_platform_at(t, c.y, surface, left, right);
        EXPECT_EQ(surface, c.surface) << c.y;
        if (c.surface != -1) {
            // Columns 10 to 14 map to pixels 10 * 16 - 2 = 158 and 14 * 16 + 17 = 241.
            EXPECT_EQ(left, 158);
            EXPECT_EQ(right, 241);
        }
    }
}
