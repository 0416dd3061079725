// Floors and combos: the floor count after landings, the combo timer and the praise word.
#include "core/scoring.h"

#include "core/cue.h"
#include "core/game.h"

// clang-format off
const PraiseWord PRAISE_WORDS[PRAISE_LEVELS] = {
    {0, 0, "good", 58, 0, 0},
    {1, 7, "sweet", 59, 1, 0},
    {2, 15, "great", 60, 2, 0},
    {3, 25, "super", 61, 3, 16},
    {4, 35, "wow", 62, 4, 32},
    {5, 50, "amazing", 63, 5, 48},
    {6, 70, "extreme", 64, 6, 64},
    {7, 100, "fantastic", 65, 7, 80},
    {8, 140, "splendid", 66, 8, 96},
    {9, 200, "unbelievable", 67, 9, 112},
};
// clang-format on

namespace {
// Each floor reached is worth 10 shown points.
constexpr int FLOOR_POINTS = 10;
constexpr int PRAISE_GROW_ABOVE = 60; // timer values above this grow the word
constexpr int PRAISE_SHRINK_FROM = 9; // timer values up to this shrink it
constexpr int FIREWORK_FROM_LEVEL = 3;
} // namespace

// The table rises by lowest_floors, so the last entry reached wins: 30 floors pass 25 but not 35,
// giving level 3. Fewer than 0 floors stay at level 0.
int praise_level_of(int floors)
{
    int level = 0;
    for (const PraiseWord& w : PRAISE_WORDS) {
        if (floors >= w.lowest_floors)
            level = w.level;
    }
    return level;
}

int score_shown(const Player& p) { return FLOOR_POINTS * p.floor + p.score; }

void count_floor(Player& p, const TowerLayout& tower)
{
    int n = tower_row_number_at(tower, static_cast<int>(p.y));
    // Five rows make a floor: rows 1–5 are floor 0, rows 6–10 floor 1. Truncating division also
    // puts row 0 on floor 0.
    int f = (n - 1) / 5;
    // Dropping to a lower floor lets a running combo end on the next countdown.
    if (f < p.floor) {
        if (p.combo_timer != 0)
            p.combo_timer = 1;
        p.floor = f;
        return;
    }
    int d = f - p.floor;
    // Climbing two or more floors in one landing starts or extends a combo and restarts its timer.
    if (d > 1) {
        if (p.combo_timer != 0) {
            p.combo_floors += d;
            p.combo_jumps += 1;
        } else {
            p.combo_floors = d;
            p.combo_jumps = 1;
        }
        p.combo_timer = COMBO_TICKS;
    } else if (d == 1 && p.combo_timer != 0) {
        p.combo_timer = 1;
    }
    p.floor = f;
}

void combo_countdown(Game& game, int eye_candy)
{
    Player& p = game.player;
    if (p.combo_timer == 0)
        return;
    p.combo_timer -= 1;
    // A combo pays only when the timer reaches zero after more than one counted jump. 7 floors add
    // 49 points and praise level 1.
    if (p.combo_timer != 0 || p.combo_jumps <= 1)
        return;
    p.score += p.combo_floors * p.combo_floors;
    praise_combo(game, p.combo_floors, eye_candy);
    p.last_combo = p.combo_floors;
    if (p.combo_floors > p.best_combo)
        p.best_combo = p.combo_floors;
}

void praise_combo(Game& game, int floors, int eye_candy)
{
    Praise& praise = game.praise;
    praise.timer = PRAISE_TICKS;
    praise.zoom = 0;
    int level = praise_level_of(floors);
    // Fireworks are launched only when eye_candy is 0, from level 3 up.
    if (eye_candy == 0 && level >= FIREWORK_FROM_LEVEL)
        particles_firework(game.particles, game.sparkle, level);
    praise.level = level;
    cue_play(game, static_cast<Cue>(CUE_COMBO_VOICE_0 + PRAISE_WORDS[level].voice), false, false);
}

void praise_step(Praise& praise)
{
    int t = praise.timer;
    // The word grows while the timer is above 60 and shrinks from 9 down; in between its size
    // holds.
    if (t > PRAISE_GROW_ABOVE)
        praise.zoom += PRAISE_ZOOM_GROW;
    if (t <= PRAISE_SHRINK_FROM)
        praise.zoom -= PRAISE_ZOOM_SHRINK;
    praise.timer = t - 1;
}
