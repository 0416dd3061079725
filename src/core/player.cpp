// The character's physics: double precision, every step stored before the next, in a fixed order.
#include "core/player.h"

#include <algorithm>
#include <cmath>

#include "core/cue.h"
#include "core/game.h"

namespace {

constexpr double JUMP_MED_SPEED = -15.0;

// LEFT is checked first, so it wins when both directions are held. Pressing against the current
// motion first damps vx, then accelerates: vx 5 with LEFT gives 5 × 0.7 = 3.5, then 3.2. With
// neither held, vx shrinks by 0.9 each tick.
void apply_run(Player& p, InputBits bits)
{
    if (bits & INPUT_LEFT) {
        if (p.vx > 0)
            p.vx = p.vx * PLAYER_TURN_DAMPING;
        p.vx = p.vx - PLAYER_RUN_ACCEL;
    } else if (bits & INPUT_RIGHT) {
        if (p.vx < 0)
            p.vx = p.vx * PLAYER_TURN_DAMPING;
        p.vx = p.vx + PLAYER_RUN_ACCEL;
    } else {
        p.vx = p.vx * PLAYER_FRICTION;
    }
}

// ReJump off: the jump input must be released between two jumps (jump_latch 0 means released).
void apply_jump(Game& game, InputBits bits)
{
    Player& p = game.player;
    bool held = (bits & INPUT_JUMP) != 0;
    // With ReJump on, a held jump is tried every tick. player_jump refuses while airborne, so
    // holding the input jumps again on the first standing tick.
    if (game.replay.rejump != 0) {
        if (held && player_jump(p))
            play_jump_sound(game);
        return;
    }
    // Only a released latch (0) allows a jump. Because player_reset sets it to 1, a jump held
    // since the reset must be let go first.
    if (held && p.jump_latch == 0 && player_jump(p)) {
        p.jump_latch = -1;
        play_jump_sound(game);
    }
    // The latch reopens on release even when the last attempt was refused.
    if (!held)
        p.jump_latch = 0;
}

} // namespace

void player_reset(Player& p)
{
    double x = p.x;
    double y = p.y;
    // Value-initialising zeroes every field, including speeds, floor and score; position is then
    // restored.
    p = Player{};
    p.x = x;
    p.y = y;
    p.jump_latch = 1;
}

void player_input(Game& game, InputBits polled)
{
    Player& p = game.player;
    int live = replay_input_tick(game.replay, game.input, p, polled);
    // After the fall the controls no longer steer: the recording is closed by then.
    InputBits bits = (live && p.dead == 0) ? game.input : 0;
    // Runs even in the first tick or after the fall with no bits, so only friction acts then.
    apply_run(p, bits);
    if (live)
        apply_jump(game, bits);
}

bool player_jump(Player& p)
{
    if (p.jump_state != 0)
        return false;
    p.jump_state = 1;
    // Take-off speed is at least 12.2 upward, or twice |vx| when faster: vx 9 gives vy −18.
    p.vy = -std::max(PLAYER_SPEED_LIMIT, 2 * std::fabs(p.vx));
    if (p.vy < PLAYER_SPIN_SPEED)
        p.spin = 1;
    p.spin_angle = 0;
    return true;
}

void play_jump_sound(Game& game)
{
    const Player& p = game.player;
    Cue cue = CUE_JUMP_LO;
    // The high test must come first, since −22 is also below −15: vy −24 is high, −16 medium,
    // −12.2 low.
    if (p.vy < PLAYER_SPIN_SPEED) {
        cue = CUE_JUMP_HI;
    } else if (p.vy < JUMP_MED_SPEED) {
        cue = CUE_JUMP_MED;
    }
    cue_play(game, cue, true, true);
}

void player_move(Player& p)
{
    // Clamping precedes the move, so falling is capped at 12.2 per tick and rising at 100.
    p.vy = std::min(p.vy, PLAYER_SPEED_LIMIT);
    p.vy = std::max(p.vy, PLAYER_UP_LIMIT);
    p.vx = std::min(std::max(p.vx, -PLAYER_SPEED_LIMIT), PLAYER_SPEED_LIMIT);
    p.x = p.x + p.vx;
    p.y = std::min(p.y + p.vy, PLAYER_LOWEST_Y);
    if (p.x > PLAYER_RIGHT_WALL) {
        p.x = PLAYER_RIGHT_WALL;
        // The wall reverses and scales vx: 10 into the right wall becomes −9.
        p.vx = p.vx * PLAYER_WALL_BOUNCE;
    }
    if (p.x < PLAYER_LEFT_WALL) {
        p.x = PLAYER_LEFT_WALL;
        p.vx = p.vx * PLAYER_WALL_BOUNCE;
    }
    // Gravity is added after moving, so the take-off tick travels the full take-off speed. State 1
    // turns to 2 once vy passes zero; state 3 only gains speed.
    if (p.jump_state != 0) {
        p.vy = p.vy + PLAYER_GRAVITY;
        if (p.jump_state == 1 && p.vy > 0)
            p.jump_state = 2;
    }
}
