// The landing check: each foot's path over the tick is a segment tested against the surface line,
// so no fall speed can pass through a platform.
#include "core/landing.h"

#include <cmath>

#include "core/cue.h"
#include "core/game.h"

namespace {

struct Support {
    bool left;
    bool right;
    ScreenPoint left_at;
    ScreenPoint right_at;
};

// Finds the platform in the band of cy, else in the band of py; false when neither has one.
bool find_surface(const TowerLayout& tower, int cy, int py, int& s, int& l, int& r)
{
    s = LANDING_NO_SURFACE;
    tower_platform_at(tower, cy, s, l, r);
    if (s == LANDING_NO_SURFACE)
        tower_platform_at(tower, py, s, l, r);
    return s != LANDING_NO_SURFACE;
}

Support test_feet(LandingDebug& d, int cx, int cy, int px, int py, int s, int l, int r)
{
    d.has_platform = 1;
    d.surface_from = {l, s};
    d.surface_to = {r, s};
    d.left_from = {cx - FOOT_OFFSET, cy + 1};
    d.left_to = {px - FOOT_OFFSET, py};
    d.right_from = {cx + FOOT_OFFSET, cy + 1};
    d.right_to = {px + FOOT_OFFSET, py};
    Support sup{};
    sup.left = segments_cross(d.surface_from, d.surface_to, d.left_from, d.left_to, sup.left_at);
    sup.right = segments_cross(d.surface_from, d.surface_to, d.right_from, d.right_to, sup.right_at);
    return sup;
}

// Lost support: a standing or falling character goes on falling without having jumped.
void drop(Player& p)
{
    if (p.jump_state == 2 || p.jump_state == 0)
        p.jump_state = 3;
}

} // namespace

bool segments_cross(ScreenPoint a1, ScreenPoint a2, ScreenPoint b1, ScreenPoint b2, ScreenPoint& at)
{
    long long c = a2.x - a1.x, d = a2.y - a1.y;
    long long ex = b2.x - b1.x, ey = b2.y - b1.y;
    long long den = c * ey - d * ex;
    if (den == 0)
        return false;
    double t = static_cast<double>(ex * (a1.y - b1.y) - ey * (a1.x - b1.x)) / den;
    double u = static_cast<double>(c * (a1.y - b1.y) - d * (a1.x - b1.x)) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return false;
    at.x = a1.x + static_cast<int>(std::trunc(t * c + 0.5));
    at.y = a1.y + static_cast<int>(std::trunc(t * d + 0.5));
    return true;
}

void land_check(Game& game, int prev_x, int prev_y)
{
    Player& p = game.player;
    int cx = static_cast<int>(p.x);
    int cy = static_cast<int>(p.y);
    int s, l, r;
    if (!find_surface(game.tower, cy, prev_y, s, l, r)) {
        game.landing_debug.has_platform = 0;
        drop(p);
        return;
    }
    Support sup = test_feet(game.landing_debug, cx, cy, prev_x, prev_y, s, l, r);
    if (!sup.left && !sup.right)
        drop(p);
    p.edge = (sup.left == sup.right) ? 0 : (sup.left ? 1 : 2);
    if (!sup.left && !sup.right)
        return;
    if (p.jump_state != 2 && p.jump_state != 3)
        return;
    cue_play(game, CUE_STEP, true, true);
    p.jump_state = 0;
    p.vy = 0.0;
    p.y = s - 1;
    p.x = sup.left ? sup.left_at.x + FOOT_OFFSET : sup.right_at.x - FOOT_OFFSET;
    p.spin = 0;
}
