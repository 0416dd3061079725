// Animated GIF pictures through giflib: the changed rectangle of every frame, looping forever.
#include "media/gif_anim.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct GifAnim {
    GifSink sink;
    GifFileType* file = nullptr;
    int w = 0, h = 0;
    int frames = 0;
    bool failed = false;
    std::vector<GifColorType> global; // the file's own table: the first frame's colours
    std::vector<unsigned char> shown; // the picture as it stands, in the file's own table
    bool shown_known = false;         // false after a frame in colours of its own
    std::vector<unsigned char> next;  // the frame being added, in the file's own table
};

namespace {

constexpr int COLOURS = 256;
constexpr int LOOP_FOREVER = 0;

int write_out(GifFileType* file, const GifByteType* bytes, int size)
{
    GifAnim* gif = static_cast<GifAnim*>(file->UserData);
    if (size <= 0 || gif->sink(bytes, std::size_t(size)))
        return size;
    gif->failed = true;
    return 0;
}

// Allegro's 6-bit levels spread over 0..255.
std::vector<GifColorType> gif_colours(const RGB* palette)
{
    std::vector<GifColorType> out(COLOURS);
    for (int i = 0; i < COLOURS; i++) {
        const RGB& c = palette[i];
        out[i] = GifColorType{GifByteType(_rgb_scale_6[c.r]), GifByteType(_rgb_scale_6[c.g]),
                              GifByteType(_rgb_scale_6[c.b])};
    }
    return out;
}

bool same_colour(const GifColorType& a, const GifColorType& b)
{
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

// For every entry of `colours` an entry of `table` of the same colour; false when one has none. A
// cycled palette holds the same colours in other places, so its frames keep to the file's own table.
bool find_entries(const std::vector<GifColorType>& colours, const std::vector<GifColorType>& table,
                  unsigned char* entry)
{
    for (int i = 0; i < COLOURS; i++) {
        int j = same_colour(colours[i], table[i]) ? i : 0;
        while (j < COLOURS && !same_colour(colours[i], table[j]))
            j++;
        if (j == COLOURS)
            return false;
        entry[i] = static_cast<unsigned char>(j);
    }
    return true;
}

// The frame's pixels through `entry` into gif.next.
void take_pixels(GifAnim& gif, BITMAP* frame, const unsigned char* entry)
{
    for (int y = 0; y < gif.h; y++) {
        const unsigned char* in = frame->line[y];
        unsigned char* out = gif.next.data() + std::size_t(y) * gif.w;
        for (int x = 0; x < gif.w; x++)
            out[x] = entry[in[x]];
    }
}

struct Box {
    int x, y, w, h;
};

// The smallest rectangle holding every pixel of gif.next that differs from gif.shown; at least one pixel.
Box changed_box(const GifAnim& gif)
{
    int top = gif.h, bottom = -1, left = gif.w, right = -1;
    for (int y = 0; y < gif.h; y++) {
        const unsigned char* now = gif.next.data() + std::size_t(y) * gif.w;
        const unsigned char* was = gif.shown.data() + std::size_t(y) * gif.w;
        if (std::memcmp(now, was, std::size_t(gif.w)) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int l = 0, r = gif.w - 1;
        while (now[l] == was[l])
            l++;
        while (now[r] == was[r])
            r--;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (bottom < 0)
        return Box{0, 0, 1, 1};
    return Box{left, top, right - left + 1, bottom - top + 1};
}

bool put_delay(GifAnim& gif, int centiseconds)
{
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT; // the next frame draws over this one
    gcb.DelayTime = centiseconds;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    EGifGCBToExtension(&gcb, bytes);
    return EGifPutExtension(gif.file, GRAPHICS_EXT_FUNC_CODE, sizeof bytes, bytes) == GIF_OK;
}

bool put_loop(GifAnim& gif)
{
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, LOOP_FOREVER & 0xff, LOOP_FOREVER >> 8};
    return EGifPutExtensionLeader(gif.file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif.file, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(gif.file, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif.file) == GIF_OK;
}

// Writes the box of gif.next, in the colours of `local` (null: the file's own table).
bool put_pixels(GifAnim& gif, const Box& b, ColorMapObject* local)
{
    if (EGifPutImageDesc(gif.file, b.x, b.y, b.w, b.h, false, local) != GIF_OK)
        return false;
    for (int y = b.y; y < b.y + b.h; y++)
        if (EGifPutLine(gif.file, gif.next.data() + std::size_t(y) * gif.w + b.x, b.w) != GIF_OK)
            return false;
    return true;
}

// The file's header, with the first frame's colours as its own table.
bool put_screen(GifAnim& gif)
{
    ColorMapObject* map = GifMakeMapObject(COLOURS, gif.global.data());
    bool ok = map && EGifPutScreenDesc(gif.file, gif.w, gif.h, 8, 0, map) == GIF_OK && put_loop(gif);
    GifFreeMapObject(map);
    return ok;
}

// A frame in the file's own colours: only the rectangle that changed.
bool put_known_colours(GifAnim& gif)
{
    const Box box = gif.shown_known ? changed_box(gif) : Box{0, 0, gif.w, gif.h};
    if (!put_pixels(gif, box, nullptr))
        return false;
    gif.shown.swap(gif.next);
    gif.shown_known = true;
    return true;
}

// A frame in colours the file's table lacks: all of it, with a table of its own.
bool put_own_colours(GifAnim& gif, BITMAP* frame, const std::vector<GifColorType>& colours)
{
    unsigned char same[COLOURS];
    for (int i = 0; i < COLOURS; i++)
        same[i] = static_cast<unsigned char>(i);
    take_pixels(gif, frame, same);
    ColorMapObject* local = GifMakeMapObject(COLOURS, colours.data());
    const bool ok = local && put_pixels(gif, Box{0, 0, gif.w, gif.h}, local);
    GifFreeMapObject(local);
    gif.shown_known = false;
    return ok;
}

} // namespace

GifAnim* gif_anim_begin(GifSink sink, int w, int h)
{
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return nullptr;
    GifAnim* gif = new GifAnim;
    gif->sink = std::move(sink);
    gif->w = w;
    gif->h = h;
    gif->shown.assign(std::size_t(w) * h, 0);
    gif->next.assign(std::size_t(w) * h, 0);
    int error = 0;
    gif->file = EGifOpen(gif, write_out, &error);
    if (!gif->file) {
        delete gif;
        return nullptr;
    }
    EGifSetGifVersion(gif->file, true);
    return gif;
}

bool gif_anim_add(GifAnim* gif, BITMAP* frame, const RGB* palette, int centiseconds)
{
    if (gif->failed || frame->w != gif->w || frame->h != gif->h || bitmap_color_depth(frame) != 8)
        return false;
    const std::vector<GifColorType> colours = gif_colours(palette);
    if (gif->frames == 0) {
        gif->global = colours;
        gif->failed = !put_screen(*gif);
    }
    unsigned char entry[COLOURS];
    bool ok = !gif->failed && put_delay(*gif, std::clamp(centiseconds, 1, 65535));
    if (ok && find_entries(colours, gif->global, entry)) {
        take_pixels(*gif, frame, entry);
        ok = put_known_colours(*gif);
    } else if (ok) {
        ok = put_own_colours(*gif, frame, colours);
    }
    gif->frames++;
    gif->failed = gif->failed || !ok;
    return ok;
}

int gif_anim_frames(const GifAnim* gif) { return gif->frames; }

bool gif_anim_end(GifAnim* gif)
{
    if (!gif)
        return true;
    int error = 0;
    bool ok = EGifCloseFile(gif->file, &error) == GIF_OK && !gif->failed;
    delete gif;
    return ok;
}
