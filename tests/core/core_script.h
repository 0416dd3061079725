#pragma once
// Scripted games for the core's tests and benchmarks: a bot that climbs, and drivers for whole games.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/tick.h"

// A player that climbs floor by floor, now and then takes a running jump for a combo, and sometimes
// stands idle, which makes it die once the tower moves fast. Its own LCG varies the game.
struct ScriptBot {
    uint32_t lcg;
    int dir = 1;
    int idle = 0; // ticks left of doing nothing
    int dash = 0; // nonzero while going for a running jump
    int aim = -1; // x to steer to while rising, -1 none
};

// Centre x of the platform whose walking surface is nearest below screen y, or -1.
inline int script_platform_below(const TowerLayout& tower, double y)
{
    for (int probe = static_cast<int>(y); probe <= 478; probe += 16) {
        int s = -1, l = 0, r = 0;
        tower_platform_at(tower, probe, s, l, r);
        if (s != -1)
            return (l + r) / 2;
    }
    return -1;
}

// Centre x of the platform `floors` floors above a character standing at y, or -1.
inline int script_platform_above(const TowerLayout& tower, double y, int floors)
{
    int s = -1, l = 0, r = 0;
    tower_platform_at(tower, static_cast<int>(y) - 80 * floors, s, l, r);
    return s == -1 ? -1 : (l + r) / 2;
}

inline InputBits script_toward(double x, double vx, int target)
{
    double gap = target - x;
    if (std::fabs(gap) < 8)
        return 0;
    if (std::fabs(gap) < 60 && std::fabs(vx) > 3 && (gap > 0) == (vx > 0))
        return 0; // coast in
    return gap < 0 ? INPUT_LEFT : INPUT_RIGHT;
}

// A running jump for a combo: back up to one end of a wide platform, then run and jump near the other.
inline InputBits script_dash(const Game& game, ScriptBot& b, uint32_t r)
{
    const Player& p = game.player;
    const TowerLayout& tower = game.tower;
    int s = -1, l = 0, rr = 0;
    tower_platform_at(tower, static_cast<int>(p.y), s, l, rr);
    int left = l < 95 ? 95 : l + 12, right = rr > 545 ? 545 : rr - 12;
    if (s == -1 || right - left < 140 || p.y > 330) {
        b.dash = 0;
        return 0;
    }
    if (b.dash == 1) { // backing up
        int end = b.dir > 0 ? left : right;
        if (std::fabs(p.x - end) < 10)
            b.dash = 2;
        return script_toward(p.x, p.vx, end);
    }
    InputBits bits = b.dir < 0 ? INPUT_LEFT : INPUT_RIGHT;
    double room = b.dir > 0 ? right - p.x : p.x - left;
    if (std::fabs(p.vx) > 9.0 + r % 3 || room < 2 * std::fabs(p.vx) + 4) {
        b.dash = 0;
        b.aim = -1;
        bits |= INPUT_JUMP;
    }
    return bits;
}

inline InputBits script_standing(const Game& game, ScriptBot& b, uint32_t r)
{
    const Player& p = game.player;
    const TowerLayout& tower = game.tower;
    if (b.dash)
        return script_dash(game, b, r);
    if (r % 7 == 0 && p.y < 300) {
        b.dash = 1;
        b.dir = (r & 2) ? 1 : -1;
    }
    int target = script_platform_above(tower, p.y, 1);
    int s = -1, l = 0, rr = 0;
    tower_platform_at(tower, static_cast<int>(p.y), s, l, rr);
    if (target < 0 || s == -1)
        return 0;
    // Take off from the nearest point of this platform; steer the rest of the way in the air.
    int from = target < l + 14 ? l + 14 : (target > rr - 14 ? rr - 14 : target);
    if (std::fabs(from - p.x) < 14 && std::fabs(p.vx) < 4) {
        b.aim = target;
        return INPUT_JUMP;
    }
    return script_toward(p.x, p.vx, from);
}

inline InputBits script_bot_input(const Game& game, ScriptBot& b)
{
    b.lcg = b.lcg * 1664525u + 1013904223u;
    uint32_t r = b.lcg >> 16;
    const Player& p = game.player;
    if (b.idle > 0) {
        b.idle -= 1;
        return (r & 1) ? INPUT_UP : 0;
    }
    if (r % 3000 == 7)
        b.idle = 40 + r % 300;
    if (p.jump_state == 0)
        return script_standing(game, b, r);
    if (p.vy < 0)
        return b.aim < 0 ? 0 : script_toward(p.x, p.vx, b.aim);
    b.aim = -1;
    int target = script_platform_below(game.tower, p.y);
    return target < 0 ? 0 : script_toward(p.x, p.vx, target);
}

// The input of one tick as the play loop hands it over; ticks_this_second follows the game's ticks.
inline TickInput script_tick_input(const Game& game, InputBits polled, int eye_candy = 0)
{
    return TickInput{polled, (game.play.tick_count + 1) % 50, eye_candy, 0, 0};
}

// Releases the record the game recorded or played; the game keeps no record afterwards.
inline void script_end(Game& game)
{
    replay_free(game.replay.record);
    game.replay.record = nullptr;
}

// Starts a new recorded game, with its sparks' seed and its tower's seed drawn from rand after
// srand(srand_seed), as the game's setup draws them; the game owns its new record (script_end frees it).
inline void script_begin_recording(Game& game, unsigned srand_seed, int rejump)
{
    script_end(game);
    std::srand(srand_seed);
    const int sparkle = std::rand() % TICK_SPARKLE_SEEDS;
    const int32_t seed = std::rand();
    tick_setup_recording(game, replay_create(REPLAY_CAPACITY), rejump, seed, sparkle);
    tick_begin_game(game, 0);
}

// Starts the playback of `replay`, which the game then owns in place of its record.
inline void script_begin_playback(Game& game, Replay* replay)
{
    if (game.replay.record != replay)
        script_end(game);
    tick_setup_playback(game, replay, 0);
    tick_begin_game(game, 0);
}

struct ScriptResult {
    int ticks;
    int floor;
    int score;
    int best_combo;
};

// Plays a recorded bot game until the game-over panel has risen (or max_ticks); the recording is the
// game's record.
inline ScriptResult script_play_bot_game(Game& game, unsigned srand_seed, uint32_t bot_seed, int max_ticks,
                                         int eye_candy = 0, int rejump = 0)
{
    script_begin_recording(game, srand_seed, rejump);
    ScriptBot bot{bot_seed};
    int ticks = 0;
    const Player& player = game.player;
    while (ticks < max_ticks && player.dead < 300) {
        tick_run(game, script_tick_input(game, script_bot_input(game, bot), eye_candy));
        ++ticks;
    }
    return {ticks, player.floor, 10 * player.floor + player.score, player.best_combo};
}

// A copy of a record that playback can consume while the original stays intact.
inline Replay* script_copy_replay(const Replay& r, int32_t steps)
{
    Replay* copy = replay_create(steps);
    if (copy == nullptr)
        return nullptr;
    ReplayStep* own = copy->steps;
    *copy = r;
    copy->steps = own;
    copy->step_count = steps;
    for (int32_t i = 0; i < steps; ++i)
        own[i] = r.steps[i];
    return copy;
}

// A golden game kept as text under tests/replays/: its seed, ReJump, results and runs.
struct ScriptGolden {
    unsigned srand_seed;
    int rejump;
    int seed;
    int death_tick;
    int floor;
    int score;
    int best_combo;
    std::vector<ReplayStep> steps;
};

inline bool script_read_golden(const std::string& path, ScriptGolden& g)
{
    std::ifstream in(path);
    std::string word;
    int count = 0;
    if (!(in >> word >> g.seed >> word >> g.rejump >> word >> g.death_tick >> word >> g.floor >> word >> g.score >>
          word >> g.best_combo >> word >> count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        int state = 0, repeat = 0;
        if (!(in >> state >> repeat))
            return false;
        g.steps.push_back({static_cast<uint8_t>(state), repeat});
    }
    return true;
}

// The golden game as a record: seed, ReJump, results in the header, and its runs.
inline Replay* script_golden_replay(const ScriptGolden& g)
{
    Replay* r = replay_create(static_cast<int32_t>(g.steps.size()));
    if (r == nullptr)
        return nullptr;
    r->seed = g.seed;
    r->rejump = g.rejump;
    r->score = g.score;
    r->floor = g.floor;
    r->combo = g.best_combo;
    for (size_t i = 0; i < g.steps.size(); ++i)
        r->steps[i] = g.steps[i];
    return r;
}
