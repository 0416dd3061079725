/*
 * Draws one frame of a running game into a bitmap, back to front: the tower background, the
 * hurry-up banner, platforms, particles, the character, the walls, then the HUD, game-over panel,
 * replay panel and debug overlay. The game is only read; the PlayView holds what the drawing must
 * carry between frames, namely the banner's climb and where the drawn run cycle restarted.
 * playfield_view_tick advances the banner once per tick, while draw_play_field may run any number
 * of times between ticks. The return value tells the caller whether palette cycling is wanted this
 * frame.
 */
#include "render/playfield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "content/character.h"
#include "core/scoring.h"
#include "persist/options.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "render/scenery.h"

namespace {

// Eye-candy option value that hides both the hurry-up banner and the praise word.
constexpr int EYE_CANDY_NONE = 2;
constexpr int BANNER_TOP = -99; // the hurry-up banner shows while its y lies within TOP..BOTTOM
constexpr int BANNER_BOTTOM = 479;
// The bar is computed over 117 steps and clamped here, so a cursor at the last step gives 116, not
// 117.
constexpr int REPLAY_BAR_MAX = 116;
constexpr int CLOCK_TURN_TICKS = 1500;             // one turn of the clock hand: the time between hurry-ups
constexpr double CLOCK_ANGLE_PER_TICK = 0.1706666; // 256.0 per turn over 1500 ticks

// Nearest whole pixel of a 16.16 value: the integer part plus its first fraction bit.
int nearest(int32_t v) { return (v >> 16) + ((v >> 15) & 1); }

bool in_range(int v, int low, int high) { return v >= low && v <= high; }

// Frame before the run-cycle and spin rules: standing, rising, falling or hanging in the air.
int base_pose(const Player& p)
{
    // jump_state 0 is on a surface: frame 0 standing, frame 1 moving. In the air the near-zero
    // speed test runs last, so it overrides 5 and 7: rising at vy -4 with vx 0 gives 8, not 5.
    if (p.jump_state == 0)
        return std::fabs(p.vx) >= 0.02 ? 1 : 0;
    int pose = 6;
    if ((p.jump_state == 2 || p.jump_state == 3) && p.vy > 3.0)
        pose = 7;
    if (p.jump_state == 1 && p.vy < -3.0)
        pose = 5;
    if (std::fabs(p.vx) < 0.01)
        pose = 8;
    return pose;
}

// Standing still: balancing on an edge, waiting low on a moving screen, or the idle cycle.
int standing_frame(const Player& p, int n, int scroll)
{
    // Bit 3 of n flips every 8 ticks, so balancing alternates frames 13 and 14. The edge test
    // comes before the scroll test, so balancing wins over waiting low.
    if (p.edge != 0)
        return (n & 8) ? 13 : 14;
    if (scroll > 200 && p.y > 400)
        return 11;
    if (n <= 11)
        return 9;
    if (n >= 25 && n <= 36)
        return 10;
    return 0;
}

// The run cycle restarts whenever a drawn frame leaves it: the view keeps the game's count at that moment.
void draw_character(BITMAP* target, const Game& game, PlayView& view, int n)
{
    // The drawn count is the game's count minus the offset. For example, game anim 10 with offset
    // 6 gives 4, which wraps to 0, and the offset becomes 10, so the next frame starts the cycle
    // again from 0.
    Player shown = game.player;
    shown.anim = game.player.anim - view.anim_offset;
    CharacterPose pose = playfield_pose(shown, n, game.tower.scroll);
    view.anim_offset = game.player.anim - pose.anim;
    BITMAP* frame = character.frames[pose.frame];
    // The offset is already updated, so a missing frame still keeps the run cycle in step.
    if (!frame)
        return;
    if (pose.draw == POSE_ROTATED)
        rotate_sprite(target, frame, pose.x, pose.y, shown.spin_angle);
    else if (pose.draw == POSE_MIRRORED)
        draw_sprite_h_flip(target, frame, pose.x, pose.y);
    else
        draw_sprite(target, frame, pose.x, pose.y);
}

void draw_particles(BITMAP* target, const ParticlePool& particles)
{
    for (const Particle& p : particles.slots) {
        // Slots with life 0 are free; the low three bits of colour pick one of eight particle
        // pictures.
        if (p.life == 0)
            continue;
        draw_sprite(target, gd_bitmap(gd::PARTICLE_FIRST + (p.colour & 7)), nearest(p.x), nearest(p.y));
    }
}

// True when the running meter asks for colour cycling; the last-combo badge never does.
bool draw_combo_meter(BITMAP* target, const Game& game)
{
    const Player& player = game.player;
    FONT* f = gd_font(gd::FONT_MENU);
    if (player.combo_timer != 0) {
        // The fill grows upward from row 219. With t 30, source rows 70..99 land on rows 189..218.
        int t = std::min(player.combo_timer, 100);
        blit(gd_bitmap(gd::COMBO_FILL), target, 0, 100 - t, 31, 219 - t, 16, t);
        draw_sprite(target, gd_bitmap(gd::COMBO_BADGE), -10, 210);
        textprintf_centre_ex(target, f, 40, 214, -1, -1, "%d", player.combo_floors);
        return true;
    }
    if (game.praise.timer != 0) {
        draw_sprite(target, gd_bitmap(gd::COMBO_BADGE), -10, 210);
        textprintf_centre_ex(target, f, 40, 214, -1, -1, "%d", player.last_combo);
    }
    return false;
}

// The face shakes in the last half of the banner's climb, the hand a little longer.
void draw_clock(BITMAP* target, const Game& game, const PlayView& view, int n)
{
    int banner = view.banner_y;
    int fx = 0, fy = 0;
    // n % 3 - 1 runs through -1, 0, 1, so each shaken part moves at most one pixel either way.
    if (in_range(banner, 251, 479)) {
        fx = n % 3 - 1;
        fy = (n + 1) % 3 - 1;
    }
    draw_sprite(target, gd_bitmap(gd::CLOCK_FACE), 4 + fx, 10 + fy);
    int hx = fx, hy = fy;
    if (in_range(banner, 201, 479)) {
        hx = (n + 2) % 3 - 1;
        hy = (n + 3) % 3 - 1;
    }
    fixed angle = 0;
    // 256 is a whole turn in Allegro's fixed angles, so hud_clock 750 gives 128, the hand half way
    // round.
    if (game.play.hud_clock != 0)
        angle = ftofix((game.play.hud_clock % CLOCK_TURN_TICKS) * CLOCK_ANGLE_PER_TICK);
    rotate_sprite(target, gd_bitmap(gd::CLOCK_HAND), 32 + hx, 28 + hy, angle);
}

void draw_game_over(BITMAP* target, const Player& player)
{
    BITMAP* panel = gd_bitmap(gd::GAME_OVER_PANEL);
    int dead = player.dead;
    FONT* f = gd_font(gd::FONT_MENU);
    // Every line is placed from 480 - dead, so the panel and its three lines move up one pixel for
    // each unit of dead.
    draw_sprite(target, panel, 320 - panel->w / 2, 480 - dead);
    textout_ex(target, f, "Score:", 140, 580 - dead, -1, -1);
    textout_ex(target, f, "Level:", 140, 620 - dead, -1, -1);
    textout_ex(target, f, "Best combo:", 140, 660 - dead, -1, -1);
    textprintf_right_ex(target, f, 500, 580 - dead, -1, -1, "%d", score_shown(player));
    textprintf_right_ex(target, f, 500, 620 - dead, -1, -1, "%d", player.floor);
    textprintf_right_ex(target, f, 500, 660 - dead, -1, -1, "%d", player.best_combo);
}

void draw_replay_panel(BITMAP* target, const Game& game)
{
    // Only called when record is set (see draw_play_field).
    const Replay& replay = *game.replay.record;
    BITMAP* panel = gd_bitmap(gd::REPLAY_PANEL);
    // The panel's bottom-right corner sits 5 pixels inside the 640x480 frame.
    int px = 635 - panel->w, py = 475 - panel->h;
    draw_sprite(target, panel, px, py);
    // The held-input icons show only while the character is alive.
    if (game.player.dead == 0) {
        static const struct {
            InputBits bit;
            int object;
            int dx;
        } icons[] = {
            {INPUT_LEFT, gd::REPLAY_ICON_LEFT, 97},
            {INPUT_JUMP, gd::REPLAY_ICON_JUMP, 107},
            {INPUT_RIGHT, gd::REPLAY_ICON_RIGHT, 117},
        };
        for (const auto& icon : icons)
            if (game.input & icon.bit)
                draw_sprite(target, gd_bitmap(icon.object), px + icon.dx, py + 5);
    }
    int ty = py + 10;
    // A name read from a file may fill its field without a terminator.
    char name[sizeof replay.player_name + 1] = {};
    std::memcpy(name, replay.player_name, sizeof replay.player_name);
    // A long name is cut at x 623 instead of running over the panel's edge; the full clip is
    // restored right after.
    set_clip_rect(target, 0, 0, 623, target->h - 1);
    textout_ex(target, gd_font(gd::FONT_SMALL), name, px + 12, ty + 1, 30, -1);
    set_clip_rect(target, 0, 0, target->w - 1, target->h - 1);
    int q = playfield_replay_bar(game.replay.cursor, replay.step_count);
    rect(target, px + 10, ty + 19, px + 10 + q, ty + 20, 41);
}

// Fun mode with F2: what the landing check looked at, surface in red and both feet in yellow. The
// rules themselves draw nothing, so the check leaves its lines in the game's landing_debug and they are
// drawn here, into the frame, instead of straight onto the screen.
void draw_landing_debug(BITMAP* target, const LandingDebug& d)
{
    if (!d.has_platform)
        return;
    int red = makecol(255, 0, 0), yellow = makecol(255, 255, 0);
    line(target, d.surface_from.x, d.surface_from.y, d.surface_to.x, d.surface_to.y, red);
    line(target, d.left_from.x, d.left_from.y, d.left_to.x, d.left_to.y, yellow);
    line(target, d.right_from.x, d.right_from.y, d.right_to.x, d.right_to.y, yellow);
}

void draw_debug_overlay(BITMAP* target, const Game& game)
{
    const int c = 15;
    const Player& player = game.player;
    const Replay* replay = game.replay.record;
    const int32_t cursor = game.replay.cursor;
    textprintf_ex(target, font, 0, 0, c, -1, "FPS:%6d / %d", tick_clock.frames_last_second.load(),
                  tick_clock.ticks_last_second.load());
    if (replay) {
        textprintf_ex(target, font, 0, 10, c, -1, "REC:%6d / %d", cursor, replay->step_count);
        // The bounds check keeps a cursor before the start or past the end from indexing steps.
        if (cursor >= 0 && cursor < replay->step_count) {
            const ReplayStep& s = replay->steps[cursor];
            textprintf_ex(target, font, 0, 20, c, -1, "    %6d  (%d) ", s.state, s.repeat);
        }
    }
    textprintf_ex(target, font, 200, 0, c, -1, "POS: %d, %d", static_cast<int>(player.x), static_cast<int>(player.y));
    textprintf_ex(target, font, 200, 10, c, -1, " dx: %1.2f", player.vx);
    textprintf_ex(target, font, 200, 20, c, -1, "rjp: %d", options.rejump);
    textprintf_ex(target, font, 400, 0, c, -1, "any: %6d %6d %6d", game.last_pan, 0, game.play.tick_scroll);
    textprintf_ex(target, font, 400, 10, c, -1, "any: %6d %6d %6d", 0, 0, 0);
    draw_landing_debug(target, game.landing_debug);
}

// F2 does nothing outside fun mode.
bool debug_keys_held() { return fun_mode && key[KEY_F2]; }

// The praise word in the current eye-candy mode, while one shows.
void draw_praise(BITMAP* target, const Praise& praise)
{
    if (praise.timer == 0 || options.eye_candy == EYE_CANDY_NONE)
        return;
    // The clamp keeps a level outside 0..PRAISE_LEVELS-1 from indexing past the table.
    BITMAP* word = gd_bitmap(PRAISE_WORDS[std::clamp(int(praise.level), 0, PRAISE_LEVELS - 1)].object);
    // zoom is a 16.16 scale and h2 is half of it; x centres the scaled word on column 320.
    int32_t s = praise.zoom, h2 = s / 2;
    int w = word->w, h = word->h;
    int x = 320 - w * h2 / 65536;
    if (options.eye_candy == 0) {
        int y = 360 - static_cast<int>(120.0 * s / 65536 - static_cast<double>(h) * h2 / 65536);
        // The angle is zoom times 256, so each whole unit of zoom spins the word one full turn:
        // zoom 1.0 is upright and 0.5 upside down.
        rotate_scaled_sprite(target, word, x, y, s * 256, s);
        return;
    }
    // w * s is 16.16, so nearest gives the scaled size in pixels.
    int sw = nearest(w * s), sh = nearest(h * s);
    // The top works out to 360 minus the scaled height, so the word's bottom stays on row 360: h
    // 40 at zoom 1.0 spans rows 320..359. A size that rounds to zero is skipped.
    if (sw > 0 && sh > 0)
        stretch_sprite(target, word, x, 360 - h * h2 / 65536 - nearest((h * s) / 2), sw, sh);
}

} // namespace

void playfield_view_tick(PlayView& view, const Game& game)
{
    // A changed hurry index restarts the banner at the bottom. Otherwise it climbs while in range
    // and stops below it: from 479 it reaches -99 after 289 ticks and then -101, where it rests.
    // The view's default of 480 is out of range, so nothing shows before the first hurry-up.
    if (game.play.hurry_index != view.hurries_seen) {
        view.hurries_seen = game.play.hurry_index;
        view.banner_y = BANNER_BOTTOM;
    } else if (in_range(view.banner_y, BANNER_TOP, BANNER_BOTTOM)) {
        view.banner_y -= 2;
    }
}

CharacterPose playfield_pose(const Player& p, int n, int scroll)
{
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    int pose = base_pose(p);
    // The frame's corner is 14 left of and 51 above the player's point. It faces right only when
    // vx > 0, so vx 0 draws mirrored.
    CharacterPose out{pose, x - 14, y - 51, p.vx > 0 ? POSE_PLAIN : POSE_MIRRORED, p.anim};
    // The run cycle wraps here so that skipped frames never leave frames 1..4.
    if (pose == 1 && std::fabs(p.vx) >= 0.2) {
        if (out.anim >= 4)
            out.anim = 0;
        out.frame = 1 + out.anim;
    } else {
        out.anim = 0;
    }
    // The spin frame replaces every pose except standing, including the run on a surface.
    if (p.spin && pose != 0) {
        out.frame = 12;
        out.draw = POSE_ROTATED;
        return out;
    }
    if (pose == 0) {
        out.frame = standing_frame(p, n, scroll);
        // Balancing on either edge moves the frame's anchor and sets its facing by the edge's
        // side, not by vx.
        if (p.edge == 1)
            out = {out.frame, x - 11, y - 50, POSE_PLAIN, out.anim};
        else if (p.edge == 2)
            out = {out.frame, x - 26, y - 50, POSE_MIRRORED, out.anim};
    }
    return out;
}

int playfield_replay_bar(int cursor, int step_count)
{
    // Empty replays and cursors at or before the start give no bar.
    if (step_count <= 0 || cursor <= 0)
        return 0;
    // The 64-bit product keeps cursor * 117 from overflowing int.
    int64_t q = static_cast<int64_t>(cursor) * 117 / step_count;
    return static_cast<int>(std::min<int64_t>(REPLAY_BAR_MAX, q));
}

int draw_play_field(BITMAP* target, const Game& game, PlayView& view)
{
    const Player& player = game.player;
    const TowerLayout& tower = game.tower;
    bool cycle = false;
    // Counts drawn frames for the FPS figure in the debug overlay.
    tick_clock.frames_this_second++;
    // n is read once, so the pose and the clock shake use the same tick.
    int n = tick_clock.ticks_this_second.load();
    bool debug = debug_keys_held();
    scenery_draw_background(target, tower);
    if (in_range(view.banner_y, BANNER_TOP, BANNER_BOTTOM) && options.eye_candy != EYE_CANDY_NONE) {
        BITMAP* banner = gd_bitmap(gd::HURRY_BANNER);
        draw_sprite(target, banner, 320 - banner->w / 2, view.banner_y);
        cycle = true;
    }
    scenery_draw_platforms(target, tower, options.start_floor, debug);
    draw_particles(target, game.particles);
    draw_character(target, game, view, n);
    // The walls are drawn after the character, so they cover it at the sides.
    scenery_draw_walls(target, tower);
    draw_sprite(target, gd_bitmap(gd::COMBO_FRAME), 20, 100);
    cycle |= draw_combo_meter(target, game);
    draw_clock(target, game, view, n);
    if (game.praise.timer != 0) {
        cycle = true;
        draw_praise(target, game.praise);
    }
    if (player.dead != 0) {
        draw_game_over(target, player);
        cycle = true;
    }
    textprintf_ex(target, gd_font(gd::FONT_MENU), 8, 440, -1, -1, "score: %d", score_shown(player));
    // The panel appears only while a replay is played back, not while one is recorded.
    if (!game.replay.recording && game.replay.record)
        draw_replay_panel(target, game);
    if (debug)
        draw_debug_overlay(target, game);
    return cycle;
}

int draw_shown_play_field(BITMAP* target, const Game& game, PlayView& view)
{
    int cycle = draw_play_field(target, game, view);
    if (game.player.shake != 0)
        blit(target, target, 0, game.play.shake_offset, 0, 0, target->w, target->h);
    return cycle;
}
