#pragma once
// The character: physics in screen pixels per tick, double precision, fixed order of operations.
#include <cstdint>

struct Player {
    double x;  // centre
    double y;  // feet; surface - 1 while standing
    double vx; // positive to the right
    double vy; // positive downward
    int32_t floor;
    int32_t score;       // combo points; the shown score is 10 * floor + score
    int32_t best_combo;
    int32_t jump_state;  // 0 standing, 1 rising, 2 falling after a jump, 3 falling off an edge
    int32_t jump_latch;  // 1 after reset, -1 jumped, 0 jump released (ReJump off only)
    int32_t anim;        // run-cycle counter
    int32_t combo_timer;
    int32_t combo_floors;
    int32_t combo_jumps;
    int32_t dead;        // 0 alive, then 1 growing by 8 per tick while below 300
    int32_t spin;
    int32_t spin_angle;  // 16.16 fixed point, 256.0 per turn
    int32_t edge;        // 0, 1 left foot only on the platform, 2 right foot only
    int32_t edge_ticks;
    int32_t shake;       // ticks of screen shake left
    int32_t last_combo;
};
