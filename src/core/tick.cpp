// One tick of a game and the core part of its setup: the rules, with no screen, file or sound device.
#include "core/tick.h"

#include <cstdlib>

#include "core/landing.h"
#include "core/particles.h"
#include "core/player.h"
#include "core/random.h"
#include "core/scoring.h"
#include "core/tower.h"
#include "core/replay.h"

PlayState play_state;

namespace {

constexpr int INITIAL_ROWS = 30;
constexpr int SPIN_STEP = 0x80000;      // 8.0 of 256.0 per turn
constexpr int BANNER_TOP = -99;
constexpr int BANNER_BOTTOM = 479;
constexpr int LAST_SPEED = 5;
constexpr int LAST_SPEED_RUNBACK = 45;  // clocks run backwards by 44 per tick at the last speed
constexpr int SPLAT_LATEST = 250;
constexpr int SHAKE_TICKS = 24;
constexpr int EDGE_CALL_TICK = 11;
constexpr int EDGE_REPEAT = 50;
constexpr int GO_ON_AFTER = 250;
constexpr int DEAD_LAST_GROWTH = 299;
constexpr int FUN_PRAISE[10] = {5, 7, 15, 25, 35, 50, 70, 100, 140, 200};

struct PushBand {
    int from_y; // the character's y at or above this
    int pixels;
};

// The climbing push: the closer the character climbs to the top, the faster the view follows.
constexpr PushBand PUSH_BANDS[] = {
    {140, 1}, {120, 2}, {100, 3}, {80, 4}, {60, 5}, {40, 6}, {20, 8}, {0, 10},
};
constexpr int PUSH_ABOVE_TOP = 13;
constexpr int PUSH_FROM_Y = 160;

int climbing_push(double y) {
    if (y >= PUSH_FROM_Y) return 0;
    for (const PushBand& band : PUSH_BANDS) {
        if (y >= band.from_y) return band.pixels;
    }
    return PUSH_ABOVE_TOP;
}

void scroll_view(int pixels, int& prev_y, int& step) {
    tower.scroll += pixels;
    player.y += pixels;
    prev_y += pixels;
    step += pixels;
}

// The view follows the climbing character and, once it climbed past SCROLL_START, moves by itself.
void scroll_tick(int& prev_y, int& step) {
    PlayState& ps = play_state;
    scroll_view(climbing_push(player.y), prev_y, step);
    if (player.dead == 0) ps.hud_clock += 1;
    if (player.dead == 0 && tower.scroll > SCROLL_START) {
        if (ps.scroll_speed == -1) ps.scroll_speed = 0;
        int own = ps.scroll_speed > 0 ? ps.scroll_speed : (ps.tick_count & 1);
        scroll_view(own, prev_y, step);
    }
    if (player.dead == 0 && tower.scroll <= SCROLL_START) {
        ps.hud_clock = 0;
        ps.hurry_clock = 0;
    }
}

void hurry_tick() {
    PlayState& ps = play_state;
    tick_banner_step();
    if (player.dead == 0 && ps.scroll_speed < LAST_SPEED && ps.hurry_index < HURRY_COUNT &&
        ps.hurry_clock > HURRY_TICKS[ps.hurry_index]) {
        ps.scroll_speed += 1;
        ps.hurry_banner_y = BANNER_BOTTOM;
        ps.hurry_index += 1;
        play_cue(CUE_HURRY_UP, false, false);
        play_cue(CUE_RING, false, false);
    }
    if (ps.scroll_speed == LAST_SPEED) {
        ps.hurry_clock -= LAST_SPEED_RUNBACK;
        if (player.dead == 0) ps.hud_clock -= LAST_SPEED_RUNBACK;
    }
}

void praise_keys_tick(PraiseKeys keys, int eye_candy) {
    for (int k = 0; k < 10; ++k) {
        if ((keys & (1u << k)) && play_state.fun_key_latch == 1) praise_combo(FUN_PRAISE[k], eye_candy);
    }
    play_state.fun_key_latch = (keys & 0x3FF) == 0 ? 1 : 0;
}

// The fall, the game-over call and the splat with its screen shake.
void fall_tick() {
    PlayState& ps = play_state;
    if (player.y > PLAYER_DEATH_Y && player.dead == 0) {
        player.combo_timer = 0;
        player.dead = 1;
        play_cue(CUE_DEATH, false, true);
        ps.fall_clock = 1;
    }
    if (player.y > PLAYER_GAME_OVER_Y && ps.game_over_called == 0) {
        play_cue(CUE_GAME_OVER, false, false);
        ps.game_over_called = 2;
    }
    tick_splat_step();
}

void milestone_tick(int eye_candy) {
    PlayState& ps = play_state;
    if (player.floor < ps.milestone) return;
    play_cue(CUE_AIGHT, false, false);
    if (eye_candy == 0) particles_milestone_burst(ps.milestone / 2);
    ps.milestone += ps.milestone <= 999 ? 50 : 500;
}

void edge_tick() {
    if (player.edge == 0) player.edge_ticks = 0;
    if (player.edge_ticks == EDGE_CALL_TICK && player.jump_state == 0) play_cue(CUE_EDGE, true, true);
    if (player.edge_ticks == EDGE_REPEAT) player.edge_ticks = 0;
}

// Steps 4 to 14: input, movement, particles, scroll, hurry-ups, new row, landing.
void motion_tick(Controls& controls, const TickInput& in) {
    int prev_x = static_cast<int>(player.x);
    int prev_y = static_cast<int>(player.y);
    player_input(player, controls, in.polled);
    player_move(player);
    if (player.spin != 0 && player.combo_timer != 0 && in.eye_candy == 0) {
        particle_spawn(static_cast<int>(player.x), static_cast<int>(player.y - 16));
    }
    particles_move_all();
    int phase = tower.scroll % ROW_HEIGHT;
    int step = 0;
    scroll_tick(prev_y, step);
    play_state.tick_scroll = step;
    hurry_tick();
    if (tower.scroll % ROW_HEIGHT < phase || step > ROW_HEIGHT - 1) tower_add_row(tower, tower_random);
    land_check(player, tower, prev_x, prev_y);
}

} // namespace

int tick_setup_game(int rejump_option, void (*before_tower)(), int sparkle_seed) {
    Replay* record = nullptr;
    if (current_replay == nullptr) {
        record = replay_create(REPLAY_CAPACITY);
        if (record == nullptr) return 0;
    }
    random_seed(sparkle_seed >= 0 ? sparkle_seed : std::rand() % TICK_SPARKLE_SEEDS);
    replay_cursor = 0;
    replay_tick = 0;
    int seed;
    if (record == nullptr) {
        replay_recording = 0;
        rejump_in_effect = current_replay->rejump;
        seed = current_replay->seed;
    } else {
        replay_recording = 1;
        current_replay = record;
        rejump_in_effect = rejump_option;
        seed = std::rand();
        record->seed = seed;
        record->rejump = rejump_option; // the end of the game writes the same value again
    }
    if (before_tower != nullptr) before_tower();
    random_tower_seed(tower_random, static_cast<uint32_t>(seed));
    tower_clear(tower);
    for (int i = 0; i < INITIAL_ROWS; ++i) tower_add_row(tower, tower_random);
    player_reset(player);
    player.x = 200.0;
    player.y = 431.0;
    player.vx = 0.001; // drawn facing right
    player.jump_state = 0;
    praise_timer = 0;
    play_state.hurry_banner_y = 480;
    particles_clear();
    return 1;
}

void tick_begin_game(int ticks_this_second) {
    int banner = play_state.hurry_banner_y;
    play_state = PlayState{};
    play_state.running = 1;
    play_state.scroll_speed = -1;
    play_state.hurry_banner_y = banner;
    play_state.milestone = MILESTONE_FIRST;
    play_state.fun_key_latch = 1;
    play_state.ff_target = -1;
    tower.scroll = 0;
    animate_tick(ticks_this_second);
}

void tick_run(Controls& controls, const TickInput& in) {
    PlayState& ps = play_state;
    ps.tick_count += 1;
    ps.hurry_clock += 1;
    if (in.fun_mode) praise_keys_tick(in.praise_keys, in.eye_candy);
    motion_tick(controls, in);
    if (player.spin != 0) player.spin_angle += SPIN_STEP;
    combo_countdown(player, in.eye_candy);
    if (player.jump_state == 0) count_floor(player, tower);
    fall_tick();
    milestone_tick(in.eye_candy);
    edge_tick();
    if ((in.fun_mode || replay_recording) && (controls.bits & INPUT_JUMP) && player.dead > GO_ON_AFTER) {
        ps.running = 0;
    }
    if (player.shake != 0) {
        player.shake -= 1;
        ps.shake_offset = random_next() % 8;
    }
    animate_tick(in.ticks_this_second);
}

void tick_banner_step() {
    PlayState& ps = play_state;
    if (ps.hurry_banner_y >= BANNER_TOP && ps.hurry_banner_y <= BANNER_BOTTOM) ps.hurry_banner_y -= 2;
}

void tick_splat_step() {
    PlayState& ps = play_state;
    if (ps.fall_clock != 0) ps.fall_clock += 1;
    if (ps.fall_clock != 0 && (5 * player.floor < ps.fall_clock || ps.fall_clock > SPLAT_LATEST)) {
        play_cue(CUE_SPLAT, false, true);
        stop_cue(CUE_DEATH);
        ps.fall_clock = 0;
        player.shake = SHAKE_TICKS;
    }
}

void animate_tick(int ticks_this_second) {
    if (praise_timer != 0) praise_step();
    if (player.dead != 0 && player.dead <= DEAD_LAST_GROWTH) player.dead += 8;
    if (player.edge != 0) player.edge_ticks += 1;
    if (ticks_this_second % 10 == 0) player.anim += 1;
}
