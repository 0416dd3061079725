#pragma once
// The tower's scenery: the shaded brick background strip, the platforms with their signs, and the walls.
#include <allegro.h>

#include "core/tower.h"

// Regenerates strip_buffer from the brick texture with shades 16..31; uses rows 0..127 of back_buffer as scratch.
void build_tower_background(DecorRandom& random);
// Tiles strip_buffer behind the play field; it moves down one pixel for every two pixels climbed.
void scenery_draw_background(BITMAP* target, const TowerLayout& tower);
// Platforms and floor signs of slots 31 down to 0; `show_numbers` adds the debug floor numbers.
void scenery_draw_platforms(BITMAP* target, const TowerLayout& tower, int start_floor, bool show_numbers);
// Both side walls; their pattern repeats every 84 pixels climbed.
void scenery_draw_walls(BITMAP* target, const TowerLayout& tower);

// Object index of the left end piece for a platform row; the middle and right pieces follow it.
int scenery_platform_object(const Floor& row, int start_floor);
// Object index of the sign picture for a row that carries a sign.
int scenery_sign_object(const Floor& row, int start_floor);
