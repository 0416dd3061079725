#pragma once
// One frame of a running game: scenery, particles, the character and the HUD, composed into a bitmap.
#include <allegro.h>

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
    int anim;  // the run-cycle counter after the wrap the frame needs
};

// The frame, place and way of drawing the character; n is ticks_this_second, scroll the tower's.
CharacterPose playfield_pose(const Player& p, int n, int scroll);
// Length in pixels of the replay panel's progress bar, 0..116.
int playfield_replay_bar(int cursor, int step_count);
// Composes the whole frame into target (back_buffer); nonzero when palette cycling is wanted.
int draw_play_field(BITMAP* target);
// The frame as it is shown: draw_play_field, moved up by the shake offset while the screen shakes.
int draw_shown_play_field(BITMAP* target);
// The praise word in the current eye-candy mode, while one shows.
void draw_praise(BITMAP* target);
