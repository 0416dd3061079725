// Posters read back by ffmpeg: the frame's exact colours, each pixel enlarged whole.
#include "media/poster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/video_probe.h"

namespace {

// Each test gets the temporary folder from TempDirTest.
class PosterTest : public TempDirTest {};

TEST_F(PosterTest, ThePictureHoldsTheFramesColoursPixelForPixelAtEveryScale)
{
    constexpr int W = 20, H = 14;
    // Every level stays within 0..63: i % 64 and 63 - i % 64 directly, and i / 4 because i is
    // below PAL_SIZE.
    RGB palette[PAL_SIZE];
    for (int i = 0; i < PAL_SIZE; i++)
        palette[i] = RGB{static_cast<unsigned char>(i % 64), static_cast<unsigned char>(63 - i % 64),
                         static_cast<unsigned char>(i / 4), 0};
    BITMAP* frame = create_bitmap_ex(8, W, H);
    ASSERT_NE(frame, nullptr);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            putpixel(frame, x, y, (x * 7 + y * 13) % PAL_SIZE);
    for (int scale = 1; scale <= POSTER_MAX_SCALE; scale++) {
        std::string problem;
        const std::vector<unsigned char> png = poster_encode(frame, palette, scale, &problem);
        ASSERT_FALSE(png.empty()) << problem;
        write_bytes("p.png", png);
        const std::vector<std::vector<unsigned char>> rgb = decoded_rgb("p.png", "1", W * scale, H * scale);
        ASSERT_EQ(rgb.size(), 1u) << "a picture of " << W * scale << "x" << H * scale;
        std::vector<unsigned char> expected;
        for (int y = 0; y < H * scale; y++)
            for (int x = 0; x < W * scale; x++) {
                // Each enlarged pixel takes its colour from the source pixel it covers. At scale
                // 3, x = 7 reads source column 2.
                const RGB& c = palette[getpixel(frame, x / scale, y / scale)];
                for (int level : {c.r, c.g, c.b})
                    expected.push_back(static_cast<unsigned char>((level << 2) | (level >> 4)));
            }
        EXPECT_TRUE(rgb[0] == expected) << "scale " << scale;
    }
    // Scales of 0 and one past the largest give no picture, and they say why.
    for (int scale : {0, POSTER_MAX_SCALE + 1}) {
        std::string problem;
        EXPECT_TRUE(poster_encode(frame, palette, scale, &problem).empty());
        EXPECT_FALSE(problem.empty());
    }
    destroy_bitmap(frame);
}

} // namespace
