/*
 * Holds the fixed pose table and the drawing helpers that the character frames are built from.
 * figure_limb turns an angle into a thick line with a round end, and figure_look turns a pose's
 * look into a pupil offset.
 */
#include "figure.h"

#include <cmath>

namespace {

const Pose POSES[FIGURE_FRAMES] = {
    {32, 51, 8, -8, 10, -10, 0, 0, 0, 1, false},     {32, 51, 40, -30, -35, 35, 1, 2, 0, 1, false},
    {32, 51, 15, -5, -10, 10, 0, 2, 0, 1, false},    {32, 51, -30, 40, 35, -35, 1, 2, 0, 1, false},
    {32, 51, -5, 15, 10, -10, 0, 2, 0, 1, false},    {32, 51, 30, -10, 150, 160, 4, 1, 0, 2, false},
    {32, 51, 35, -25, 100, 70, 3, 1, 0, 1, false},   {32, 51, 20, -20, 170, -170, 0, 0, 2, 2, false},
    {32, 51, 10, -10, 120, -120, 2, 0, 0, 0, false}, {32, 51, 8, -8, 10, -10, 0, 0, 1, 0, false},
    {32, 51, 8, -8, 150, -20, 0, 0, 0, 2, false},    {32, 51, 8, -8, 40, 30, 0, -1, 2, 3, false},
    {40, 40, 0, 0, 0, 0, 0, 0, 1, 0, true},          {37, 50, 25, -5, 120, 60, 0, 5, 2, 3, false},
    {37, 50, 25, -5, 60, 120, 0, 5, 2, 3, false},
};

int rx(double x) { return static_cast<int>(std::lround(x)); }

} // namespace

const Pose& figure_pose(int k) { return POSES[k]; }

void figure_limb(BITMAP* b, int x, int y, double deg, int len, int width, int colour, int end_colour)
{
    double a = deg * M_PI / 180.0;
    // Angle 0 points straight down and 90 points right: deg 30 with len 11 gives an end 6 right
    // and 10 down.
    int ex = x + rx(std::sin(a) * len), ey = y + rx(std::cos(a) * len);
    for (int t = -width / 2; t <= width / 2; t++)
        line(b, x + t, y, ex + t, ey, colour);
    circlefill(b, ex, ey, width / 2 + 1, end_colour);
}

void figure_near_limb(BITMAP* b, int x, int y, double deg, int len, int width, int colour, int end_colour, int ink)
{
    // The ink limb is two wider and is drawn first, so the coloured limb leaves a one-pixel ink
    // rim along each side.
    figure_limb(b, x, y, deg, len, width + 2, ink, ink);
    figure_limb(b, x, y, deg, len, width, colour, end_colour);
}

void figure_look(const Pose& p, int* dx, int* dy)
{
    static const int LOOK[4][2] = {{-1, 0}, {1, 0}, {0, -2}, {0, 2}};
    // Looks 0 to 3 map to left, right, up and down; any other value falls back to one pixel right.
    bool known = p.look >= 0 && p.look < 4;
    *dx = known ? LOOK[p.look][0] : 1;
    *dy = known ? LOOK[p.look][1] : 0;
}
