#pragma once
// Animated GIF pictures of 8-bit frames, encoded by giflib as the frames come. The first frame's
// palette is the file's colour table; a later palette with the same colours in other places (colour
// cycling) is written through that table, so each frame stores only the rectangle that changed. A
// palette with new colours gets a table of its own and a whole frame.
#include <allegro.h>

#include <cstddef>
#include <functional>

struct GifAnim;

// Where the encoded bytes go; false when they could not be written.
using GifSink = std::function<bool(const unsigned char* bytes, std::size_t size)>;

// Starts a w x h animation that loops forever; null when out of memory or when the sink fails.
GifAnim* gif_anim_begin(GifSink sink, int w, int h);
// Adds a frame of the animation's size, shown for `centiseconds` (1..65535) in `palette`'s colours
// (Allegro's 0..63 levels). False when the frame does not fit or writing failed.
bool gif_anim_add(GifAnim* gif, BITMAP* frame, const RGB* palette, int centiseconds);
// Frames added so far.
int gif_anim_frames(const GifAnim* gif);
// Ends the file and frees everything; false when any write failed. Null is accepted.
bool gif_anim_end(GifAnim* gif);
