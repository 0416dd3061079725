#pragma once
// What the characters' frames share: the fifteen poses and the limbs drawn in them.
#include <allegro.h>

// One pose: limb angles in degrees from straight down (positive swings forward, to the right),
// how far the body is lifted and leant, and the face.
struct Pose {
    int w, h; // frame size; feet on the last row
    double leg_a, leg_b;
    double arm_a, arm_b;
    int lift;    // pixels the body sits above standing height (legs tucked)
    int lean;    // forward shift of the head in pixels
    int eyes;    // 0 open, 1 closed, 2 wide
    int look;    // pupil shift: -1 back, 0 ahead, 1 forward, 2 up, 3 down
    bool curled; // spinning ball
};

constexpr int FIGURE_FRAMES = 15;

// Pose of frame k (0..14): stand, run 1-4, rising, air, falling, air straight, idle 1-2, low, spin, balance 1-2.
const Pose& figure_pose(int k);
// A limb from (x, y) at `deg`, `len` long and `width` wide, ending in a round end of end_colour.
void figure_limb(BITMAP* b, int x, int y, double deg, int len, int width, int colour, int end_colour);
// A limb in front of the body, ringed with ink so that it reads against the body.
void figure_near_limb(BITMAP* b, int x, int y, double deg, int len, int width, int colour, int end_colour, int ink);
// Pupil offset for a pose's look.
void figure_look(const Pose& p, int* dx, int* dy);
