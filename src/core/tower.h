#pragma once
// The tower: a window of 32 rows of 16 pixels over the endless tower, generated row by row from the
// tower's random source.
#include <cstdint>

#include "core/random.h"

constexpr int TOWER_ROWS = 32;
constexpr int ROW_HEIGHT = 16;

struct Floor {
    int32_t kind;   // 0 the row carries a platform, -1 empty row
    int32_t left;   // leftmost 16-pixel column of the platform
    int32_t right;  // rightmost column, at least left + 2
    int32_t number; // row number from the foot of the tower (first row 1); 0 in a cleared window
    int32_t sign;   // floor number painted on this platform's sign, 0 none
    int32_t style;  // graphics band 0..10
};

struct TowerLayout {
    Floor rows[TOWER_ROWS]; // slot 0 lowest (bottom of the screen), slot 31 above the top edge
    int32_t scroll;         // pixels the view has climbed since the game started
};

// Every slot empty with number 0, scroll 0.
void tower_clear(TowerLayout& tower);
// Drops slot 0, shifts the rest down and generates a new top row; draws 0, 1 or 2 values from `random`.
void tower_add_row(TowerLayout& tower, TowerRandom& random);
// Number of the row whose band holds screen y; 0 when y is outside the window.
int tower_row_number_at(const TowerLayout& tower, int y);
// Fills surface y and platform extent when the band of y carries a platform; else leaves them untouched.
void tower_platform_at(const TowerLayout& tower, int y, int& surface, int& left_x, int& right_x);
