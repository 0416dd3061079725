// The present step: the game's 640x480 8-bit picture put into a bitmap of the screen's colour depth
// (32-bit) at 1x, 2x and 4x, colours converted and pixels repeated; also the 8-bit display's way.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "platform/present.h"

namespace {

struct Pictures {
    BITMAP* picture;
    PALETTE palette;
};

// A picture with every colour in it, and a palette of all of them.
const Pictures& pictures()
{
    static Pictures p = [] {
        install_allegro(SYSTEM_NONE, &errno, std::atexit);
        Pictures made{create_bitmap_ex(8, PRESENT_W, PRESENT_H), {}};
        for (int y = 0; y < PRESENT_H; y++)
            for (int x = 0; x < PRESENT_W; x++)
                putpixel(made.picture, x, y, (x * 7 + y * 13) & 255);
        for (int i = 0; i < PAL_SIZE; i++)
            made.palette[i] = RGB{static_cast<unsigned char>(i & 63), static_cast<unsigned char>((i >> 2) & 63),
                                  static_cast<unsigned char>((i * 3) & 63), 0};
        return made;
    }();
    return p;
}

// Arguments: the scale, and the target's colour depth (32 the screen's, 8 a palette display's).
void BM_Present(benchmark::State& state)
{
    const Pictures& p = pictures();
    const int scale = int(state.range(0));
    BITMAP* target = create_bitmap_ex(int(state.range(1)), PRESENT_W * scale, PRESENT_H * scale);
    const PresentLayout layout{target->w, target->h, scale, 0, 0};
    for (auto _ : state)
        present_scaled(p.picture, p.palette, target, layout);
    state.SetItemsProcessed(state.iterations() * int64_t(target->w) * target->h);
    destroy_bitmap(target);
}
BENCHMARK(BM_Present)->ArgsProduct({{1, 2, 4}, {32, 8}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
