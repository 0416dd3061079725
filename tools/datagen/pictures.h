#pragma once
// The pictures of data/data.dat, object by object, and the shared text helper they use.
#include "glyphs.h"

#include <allegro.h>

#include <string>

// Draws the text centred on x with its mask top at y.
void pictures_text(BITMAP* b, Face face, int size, const std::string& text, int cx, int y, const TextStyle& style);
// A new bitmap for datafile object `index` (1..98, fonts excluded); null for an index without a picture.
BITMAP* pictures_make(int index);
// Play-field pieces (objects 1, 5..10..42, 53, 58..98 except front-end screens).
BITMAP* pictures_play_field(int index);
// Front-end pieces (objects 2..4, 46..57, 80..84, 93, 94).
BITMAP* pictures_front_end(int index);
// Short role name of object `index` (0..98), used for its file and datafile object name.
const char* pictures_name(int index);
