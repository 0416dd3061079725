// One tick of a game and the core part of its setup: the rules, with no screen, file or sound device.
#include "core/tick.h"

#include "core/cue.h"

namespace {

// Each added row can draw from the tower's random source, so changing this count shifts every
// later draw and with it every recorded tower.
constexpr int INITIAL_ROWS = 30;
constexpr int SPIN_STEP = 0x80000; // 8.0 of 256.0 per turn
constexpr int LAST_SPEED = 5;
constexpr int LAST_SPEED_RUNBACK = 45; // clocks run backwards by 44 per tick at the last speed
// Latest fall-clock value before the splat is forced, however high the fall started.
constexpr int SPLAT_LATEST = 250;
constexpr int SHAKE_TICKS = 24;
constexpr int EDGE_CALL_TICK = 11;
constexpr int EDGE_REPEAT = 50;
constexpr int GO_ON_AFTER = 250;
constexpr int DEAD_LAST_GROWTH = 299;
// Combo sizes that fun mode's praise keys fake: bit k of the keys praises FUN_PRAISE[k] floors, so
// key 1 gives 5 and key 0 gives 200.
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

// Bands are tried from the bottom of the screen upward and the first one the character reaches
// wins: y 130 fails 140 but meets 120, giving 2 pixels; y 160 or more gives none; a negative y
// above the top edge gives 13.
int climbing_push(double y)
{
    if (y >= PUSH_FROM_Y)
        return 0;
    for (const PushBand& band : PUSH_BANDS) {
        if (y >= band.from_y)
            return band.pixels;
    }
    return PUSH_ABOVE_TOP;
}

// Tower, character, the landing check's previous y and this tick's scroll total move together, so
// the character keeps its place against the platforms while the view climbs.
void scroll_view(Game& g, int pixels, int& prev_y, int& step)
{
    g.tower.scroll += pixels;
    g.player.y += pixels;
    prev_y += pixels;
    step += pixels;
}

// The view follows the climbing character and, once it climbed past SCROLL_START, moves by itself.
void scroll_tick(Game& g, int& prev_y, int& step)
{
    PlayState& ps = g.play;
    const Player& player = g.player;
    const TowerLayout& tower = g.tower;
    scroll_view(g, climbing_push(player.y), prev_y, step);
    if (player.dead == 0)
        ps.hud_clock += 1;
    if (player.dead == 0 && tower.scroll > SCROLL_START) {
        if (ps.scroll_speed == -1)
            ps.scroll_speed = 0;
        // Speed 0 moves the tower one pixel only on odd ticks, half a pixel a tick on average;
        // each hurry-up then adds a whole pixel a tick.
        int own = ps.scroll_speed > 0 ? ps.scroll_speed : (ps.tick_count & 1);
        scroll_view(g, own, prev_y, step);
    }
    // While the view has not passed SCROLL_START, both clocks stay at 0, so the hurry-ups count
    // from the moment the tower starts to move.
    if (player.dead == 0 && tower.scroll <= SCROLL_START) {
        ps.hud_clock = 0;
        ps.hurry_clock = 0;
    }
}

void hurry_tick(Game& g)
{
    PlayState& ps = g.play;
    const Player& player = g.player;
    // At most one hurry-up a tick, each once its threshold in HURRY_TICKS is passed: with
    // hurry_clock at 1501 the speed goes from 0 to 1 and the next threshold is 3000.
    if (player.dead == 0 && ps.scroll_speed < LAST_SPEED && ps.hurry_index < HURRY_COUNT &&
        ps.hurry_clock > HURRY_TICKS[ps.hurry_index]) {
        ps.scroll_speed += 1;
        ps.hurry_index += 1;
        cue_play(g, CUE_HURRY_UP, false, false);
        cue_play(g, CUE_RING, false, false);
    }
    if (ps.scroll_speed == LAST_SPEED) {
        ps.hurry_clock -= LAST_SPEED_RUNBACK;
        if (player.dead == 0)
            ps.hud_clock -= LAST_SPEED_RUNBACK;
    }
}

void praise_keys_tick(Game& g, PraiseKeys keys, int eye_candy)
{
    for (int k = 0; k < 10; ++k) {
        // The latch is 1 only when no praise key was held on the previous tick, so a held key
        // praises once; keys pressed together on the same tick each praise.
        if ((keys & (1u << k)) && g.play.fun_key_latch == 1)
            praise_combo(g, FUN_PRAISE[k], eye_candy);
    }
    // 0x3FF masks the ten key bits.
    g.play.fun_key_latch = (keys & 0x3FF) == 0 ? 1 : 0;
}

// The fall, the game-over call and the splat with its screen shake.
void fall_tick(Game& g)
{
    PlayState& ps = g.play;
    Player& player = g.player;
    if (player.y > PLAYER_DEATH_Y && player.dead == 0) {
        player.combo_timer = 0;
        player.dead = 1;
        cue_play(g, CUE_DEATH, false, true);
        // Starts the clock that tick_splat_step counts up to the splat.
        ps.fall_clock = 1;
    }
    if (player.y > PLAYER_GAME_OVER_Y && ps.game_over_called == 0) {
        cue_play(g, CUE_GAME_OVER, false, false);
        // Nonzero from here on, so the game-over call plays only once.
        ps.game_over_called = 2;
    }
    tick_splat_step(g);
}

void milestone_tick(Game& g, int eye_candy)
{
    PlayState& ps = g.play;
    if (g.player.floor < ps.milestone)
        return;
    cue_play(g, CUE_AIGHT, false, false);
    if (eye_candy == 0)
        particles_milestone_burst(g.particles, g.sparkle, ps.milestone / 2);
    // Milestones run 50, 100, ..., 1000 in steps of 50, then 1500, 2000 in steps of 500: at 950
    // the next is 1000, at 1000 it is 1500. A floor past two milestones fires them on two ticks.
    ps.milestone += ps.milestone <= 999 ? 50 : 500;
}

void edge_tick(Game& g)
{
    Player& player = g.player;
    if (player.edge == 0)
        player.edge_ticks = 0;
    // animate_tick counts edge_ticks up while on an edge; the call plays at 11 if standing, and
    // the wrap at 50 repeats it every 50 ticks.
    if (player.edge_ticks == EDGE_CALL_TICK && player.jump_state == 0)
        cue_play(g, CUE_EDGE, true, true);
    if (player.edge_ticks == EDGE_REPEAT)
        player.edge_ticks = 0;
}

// Steps 4 to 14: input, movement, particles, scroll, hurry-ups, new row, landing.
void motion_tick(Game& g, const TickInput& in)
{
    Player& player = g.player;
    TowerLayout& tower = g.tower;
    // Positions from before the move, shifted by any scroll, let land_check see what the character
    // passed through this tick.
    int prev_x = static_cast<int>(player.x);
    int prev_y = static_cast<int>(player.y);
    player_input(g, in.polled);
    player_move(player);
    if (player.spin != 0 && player.combo_timer != 0 && in.eye_candy == 0) {
        particle_spawn(g.particles, g.sparkle, static_cast<int>(player.x), static_cast<int>(player.y - 16));
    }
    particles_move_all(g.particles, g.sparkle);
    // A smaller remainder after scrolling means a row boundary was crossed: scroll 30 (remainder
    // 14) plus 3 is 33 (remainder 1). A step of 16 or more crosses one even when the remainder
    // does not drop.
    int phase = tower.scroll % ROW_HEIGHT;
    int step = 0;
    scroll_tick(g, prev_y, step);
    g.play.tick_scroll = step;
    hurry_tick(g);
    if (tower.scroll % ROW_HEIGHT < phase || step > ROW_HEIGHT - 1)
        tower_add_row(tower, g.tower_random);
    land_check(g, prev_x, prev_y);
}

// What both kinds of setup share once the run is settled: sources seeded, tower, character, praise, sparks.
void setup_common(Game& g, Replay* record, int recording, int rejump, int32_t seed, int sparkle_seed)
{
    // The reset would wipe the cue hooks, which the platform side set before setup.
    const CueHooks cues = g.cues;
    g = Game{};
    g.cues = cues;
    g.replay = ReplayRun{record, recording, 0, 0, rejump};
    random_seed(g.sparkle, sparkle_seed);
    random_tower_seed(g.tower_random, static_cast<uint32_t>(seed));
    tower_clear(g.tower);
    for (int i = 0; i < INITIAL_ROWS; ++i)
        tower_add_row(g.tower, g.tower_random);
    player_reset(g.player);
    g.player.x = 200.0;
    g.player.y = 431.0;
    g.player.vx = 0.001; // drawn facing right
    g.player.jump_state = 0;
    particles_clear(g.particles);
}

} // namespace

void tick_setup_recording(Game& game, Replay* record, int rejump, int32_t seed, int sparkle_seed)
{
    // Playback setup reads the seed and ReJump back from these fields.
    record->seed = seed;
    record->rejump = rejump; // the end of the game writes the same value again
    setup_common(game, record, 1, rejump, seed, sparkle_seed);
}

void tick_setup_playback(Game& game, Replay* record, int sparkle_seed)
{
    setup_common(game, record, 0, record->rejump, record->seed, sparkle_seed);
}

void tick_begin_game(Game& game, int ticks_this_second)
{
    PlayState& ps = game.play;
    ps = PlayState{};
    ps.running = 1;
    // -1 marks a tower that does not move yet; scroll_tick turns it into 0 once the view passes
    // SCROLL_START.
    ps.scroll_speed = -1;
    ps.milestone = MILESTONE_FIRST;
    ps.fun_key_latch = 1;
    game.tower.scroll = 0;
    animate_tick(game, ticks_this_second);
}

void tick_run(Game& game, const TickInput& in)
{
    PlayState& ps = game.play;
    Player& player = game.player;
    // The tick count's parity paces the slowest scroll; the hurry clock advances here before
    // hurry_tick compares it.
    ps.tick_count += 1;
    ps.hurry_clock += 1;
    if (in.fun_mode)
        praise_keys_tick(game, in.praise_keys, in.eye_candy);
    motion_tick(game, in);
    if (player.spin != 0)
        player.spin_angle += SPIN_STEP;
    combo_countdown(game, in.eye_candy);
    if (player.jump_state == 0)
        count_floor(player, game.tower);
    fall_tick(game);
    milestone_tick(game, in.eye_candy);
    edge_tick(game);
    // dead starts at 1 and grows by 8 a tick in animate_tick, so it passes 250 after 32 ticks (1 +
    // 8 × 32 = 257); only then can JUMP end the run.
    if ((in.fun_mode || game.replay.recording) && (game.input & INPUT_JUMP) && player.dead > GO_ON_AFTER) {
        ps.running = 0;
    }
    if (player.shake != 0) {
        player.shake -= 1;
        // The shake draws from the decorative source, leaving the tower's draws untouched.
        ps.shake_offset = random_next(game.sparkle) % 8;
    }
    animate_tick(game, in.ticks_this_second);
}

void tick_splat_step(Game& game)
{
    PlayState& ps = game.play;
    Player& player = game.player;
    if (ps.fall_clock != 0)
        ps.fall_clock += 1;
    // Higher falls take longer: at floor 20 the splat comes once the clock passes 100, about 100
    // ticks after death; from floor 50 on the cap of 250 applies. At floor 0 it comes on the next
    // tick.
    if (ps.fall_clock != 0 && (5 * player.floor < ps.fall_clock || ps.fall_clock > SPLAT_LATEST)) {
        cue_play(game, CUE_SPLAT, false, true);
        cue_stop(game, CUE_DEATH);
        ps.fall_clock = 0;
        player.shake = SHAKE_TICKS;
    }
}

void animate_tick(Game& game, int ticks_this_second)
{
    Player& player = game.player;
    if (game.praise.timer != 0)
        praise_step(game.praise);
    // 8 a tick until it passes 299: from 1 that stops at 305.
    if (player.dead != 0 && player.dead <= DEAD_LAST_GROWTH)
        player.dead += 8;
    if (player.edge != 0)
        player.edge_ticks += 1;
    // The run cycle moves on every tenth count of the timer.
    if (ticks_this_second % 10 == 0)
        player.anim += 1;
}
