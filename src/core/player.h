#pragma once
// The character: physics in screen pixels per tick, double precision, fixed order of operations.
#include <cstdint>

#include "core/input.h"

struct Game;

struct Player {
    double x;  // centre
    double y;  // feet; surface - 1 while standing
    double vx; // positive to the right
    double vy; // positive downward
    int32_t floor;
    int32_t score; // combo points; the shown score is 10 * floor + score
    int32_t best_combo;
    int32_t jump_state; // 0 standing, 1 rising, 2 falling after a jump, 3 falling off an edge
    int32_t jump_latch; // 1 after reset, -1 jumped, 0 jump released (ReJump off only)
    int32_t anim;       // run-cycle counter
    int32_t combo_timer;
    int32_t combo_floors;
    int32_t combo_jumps;
    int32_t dead; // 0 alive, then 1 growing by 8 per tick while below 300
    int32_t spin;
    int32_t spin_angle; // 16.16 fixed point, 256.0 per turn
    int32_t edge;       // 0, 1 left foot only on the platform, 2 right foot only
    int32_t edge_ticks;
    int32_t shake; // ticks of screen shake left
    int32_t last_combo;
};

constexpr double PLAYER_SPEED_LIMIT = 12.2; // |vx|, downward vy, and the slowest take-off
constexpr double PLAYER_UP_LIMIT = -100.0;  // lowest vy
constexpr double PLAYER_GRAVITY = 0.8;      // per airborne tick
constexpr double PLAYER_RUN_ACCEL = 0.3;
constexpr double PLAYER_TURN_DAMPING = 0.7;
constexpr double PLAYER_FRICTION = 0.9;
constexpr double PLAYER_LEFT_WALL = 85.0;
constexpr double PLAYER_RIGHT_WALL = 555.0;
constexpr double PLAYER_WALL_BOUNCE = -0.9;
constexpr double PLAYER_LOWEST_Y = 1000.0;
constexpr double PLAYER_SPIN_SPEED = -22.0; // a take-off faster (more negative) than this spins

// Speeds to 0, every integer field to 0, jump_latch to 1; x and y untouched.
void player_reset(Player& p);
// First step of a tick: records or plays back this tick's input into game.input (from the polled bits
// when recording), then applies LEFT, RIGHT and JUMP to the game's character.
void player_input(Game& game, InputBits polled);
// Starts a jump when standing; false when the character is not standing.
bool player_jump(Player& p);
// Asks for the low, medium or high jump cue by the take-off speed vy of the game's character.
void play_jump_sound(Game& game);
// Integration: clamps, moves, bounces off the walls, applies gravity while airborne.
void player_move(Player& p);
