#pragma once
// A still picture of one frame as PNG, encoded by FFmpeg's PNG encoder in the frame's own palette and
// enlarged by a whole factor with sharp pixels.
#include <allegro.h>

#include <string>
#include <vector>

constexpr int POSTER_MAX_SCALE = 4;

// The PNG of an 8-bit `frame` in `palette`'s colours (Allegro's 0..63 levels), each pixel scale x scale
// (1..POSTER_MAX_SCALE); empty with *problem set when it cannot be encoded.
std::vector<unsigned char> poster_encode(BITMAP* frame, const RGB* palette, int scale, std::string* problem);
