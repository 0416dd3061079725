#pragma once
// The swept landing check: feet paths of one tick against a platform's walking surface.
#include "core/player.h"
#include "core/tower.h"

struct Game;

struct ScreenPoint {
    int x, y;
};

// What the last landing check looked at, for the fun-mode debug drawing (surface red, feet yellow).
struct LandingDebug {
    int has_platform;                 // 0 when no platform was near: nothing else is meaningful
    ScreenPoint surface_from;         // (L, S)
    ScreenPoint surface_to;           // (R, S)
    ScreenPoint left_from, left_to;   // left foot now, and where it was at the start of the tick
    ScreenPoint right_from, right_to; // right foot likewise
};

constexpr int LANDING_NO_SURFACE = -12345678; // surface sentinel: no platform found
constexpr int FOOT_OFFSET = 11;               // feet stand this far left and right of the centre

// True when segments a1-a2 and b1-b2 share a point (ends included); the crossing point goes to `at`.
bool segments_cross(ScreenPoint a1, ScreenPoint a2, ScreenPoint b1, ScreenPoint b2, ScreenPoint& at);
// Lands the game's falling character whose feet crossed a platform since (prev_x, prev_y), the tick's
// start position with this tick's scroll added; also drops a character that lost its support and sets
// edge. The game's landing_debug shows what the check looked at.
void land_check(Game& game, int prev_x, int prev_y);
