#pragma once
// One frame of a running game: scenery, particles, the character and the HUD, composed into a bitmap
// from the game and the viewer's own state.
#include <allegro.h>

#include <cstdint>

#include "core/game.h"
#include "core/player.h"

// Palette entries the play field cycles while the frame asks for it.
constexpr int PLAYFIELD_CYCLE_FIRST = 224;
constexpr int PLAYFIELD_CYCLE_LAST = 239;

// How the character's frame is put on the screen.
enum PoseDraw : int {
    POSE_PLAIN,    // draw_sprite
    POSE_MIRRORED, // draw_sprite_h_flip, facing left
    POSE_ROTATED,  // rotate_sprite by the spin angle
};

struct CharacterPose {
    int frame; // 0..14 of the character's frames
    int x, y;  // top-left corner (rotation: of the unrotated frame)
    PoseDraw draw;
    int anim; // the run-cycle counter after the wrap the frame needs
};

// What a viewer of one game keeps between frames; a new view for every game shown.
struct PlayView {
    int32_t banner_y = 480;   // y of the hurry-up banner; drawn and climbing within -99..479
    int32_t hurries_seen = 0; // the game's hurry-ups when the banner last started
    int32_t anim_offset = 0;  // the game's run-cycle count when the drawn run cycle last started again
};

// The view's part of a tick, after each tick_run (and each tick of the end-of-game screens): the
// banner climbs two pixels, or starts again at the bottom when the game called a hurry-up.
void playfield_view_tick(PlayView& view, const Game& game);
// The frame, place and way of drawing the character; n is ticks_this_second, scroll the tower's.
CharacterPose playfield_pose(const Player& p, int n, int scroll);
// Length in pixels of the replay panel's progress bar, 0..116.
int playfield_replay_bar(int cursor, int step_count);
// Composes the whole frame into target (back_buffer); nonzero when palette cycling is wanted. The view
// keeps where the drawn run cycle stands.
int draw_play_field(BITMAP* target, const Game& game, PlayView& view);
// The frame as it is shown: draw_play_field, moved up by the shake offset while the screen shakes.
int draw_shown_play_field(BITMAP* target, const Game& game, PlayView& view);
