// Video files as players read them: the streams each kind names, 50 frames a second with a held frame
// lasting its ticks, the index first in MP4, the sound carried, the palette's colours and sharp enlarged
// pixels, and clear refusals.
#include "media/video_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/video_probe.h"

namespace {

constexpr int W = 64, H = 48, BLOCK = 16; // blocks of one colour each, 4 x 3

// A palette of strong colours: index i of the blocks' 12 in the game's 0..63 levels.
void fill_palette(RGB* palette)
{
    for (int i = 0; i < PAL_SIZE; i++)
        palette[i] = RGB{static_cast<unsigned char>(i * 21 % 64), static_cast<unsigned char>(i * 37 % 64),
                         static_cast<unsigned char>(i * 53 % 64), 0};
}

// Colour index of the block holding pixel (x, y) of the source picture; `shift` changes all of them.
int block_colour(int x, int y, int shift) { return 1 + (y / BLOCK * (W / BLOCK) + x / BLOCK + shift) % 12; }

void draw_blocks(BITMAP* b, int shift)
{
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            putpixel(b, x, y, block_colour(x, y, shift));
}

class VideoFileTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        fill_palette(palette);
        picture = create_bitmap_ex(8, W, H);
        ASSERT_NE(picture, nullptr);
    }
    void TearDown() override
    {
        destroy_bitmap(picture);
        TempDirTest::TearDown();
    }

    // Three frames, the last held `hold` ticks, with a tone on the left under them when `sound`.
    bool write_video(const std::string& path, VideoSettings s, int hold)
    {
        s.width = W;
        s.height = H;
        std::string problem;
        VideoFile* v = video_file_open(path.c_str(), s, &problem);
        EXPECT_NE(v, nullptr) << problem;
        if (!v)
            return false;
        std::vector<float> tone(2 * VIDEO_FILE_SOUND_RATE / VIDEO_FILE_FPS);
        for (std::size_t i = 0; i < tone.size(); i += 2)
            tone[i] = 0.5f * float(std::sin(double(i / 2) * 2 * M_PI * 440 / VIDEO_FILE_SOUND_RATE));
        for (int f = 0; f < 3; f++) {
            draw_blocks(picture, f);
            const int ticks = f == 2 ? hold : 1;
            EXPECT_TRUE(video_file_add_frame(v, picture, palette, ticks));
            // In two uneven parts, as a mixer may hand them over: the encoders' frames are 1024 or 960.
            for (int t = 0; t < ticks; t++) {
                EXPECT_TRUE(video_file_add_sound(v, tone.data(), 701));
                EXPECT_TRUE(video_file_add_sound(v, tone.data() + 2 * 701, tone.size() / 2 - 701));
            }
        }
        EXPECT_EQ(video_file_picture_frames(v), 2 + hold);
        const bool closed = video_file_close(v, &problem);
        EXPECT_TRUE(closed) << problem;
        return closed;
    }

    RGB palette[PAL_SIZE];
    BITMAP* picture = nullptr;
};

TEST_F(VideoFileTest, EachKindHoldsItsStreamsAtFiftyFramesASecondForAllItsTicks)
{
    struct Case {
        VideoKind kind;
        bool sound;
        const char* file;
        const char* streams; // ffprobe's codec names and rates, one stream a line
    };
    const Case cases[] = {
        {VIDEO_MP4, true, "a.mp4", "codec_name=h264|r_frame_rate=50/1\ncodec_name=aac|r_frame_rate=0/0\n"},
        {VIDEO_WEBM, true, "a.webm", "codec_name=vp9|r_frame_rate=50/1\ncodec_name=opus|r_frame_rate=0/0\n"},
        {VIDEO_MP4, false, "mute.mp4", "codec_name=h264|r_frame_rate=50/1\n"},
        {VIDEO_WEBM, false, "mute.webm", "codec_name=vp9|r_frame_rate=50/1\n"},
    };
    for (const Case& c : cases) {
        VideoSettings s;
        s.kind = c.kind;
        s.sound = c.sound;
        ASSERT_TRUE(write_video(c.file, s, 48)) << c.file;
        EXPECT_EQ(probe(c.file, "stream=codec_name,r_frame_rate"), c.streams) << c.file;
        // Two frames of a tick and one of 48: a second, to within a frame.
        EXPECT_NEAR(probe_duration(c.file), 50 / 50.0, 0.02) << c.file;
        EXPECT_EQ(decoded_rgb(c.file, "1", W, H).size(), 50u) << c.file << ": the held frame is shown 48 times";
        if (c.sound) {
            EXPECT_GT(loudest_db(c.file), -10.0) << c.file << ": the tone is heard";
            const std::vector<float> lr = decoded_sound(c.file);
            double left = 0, right = 0;
            for (std::size_t i = 0; i + 1 < lr.size(); i += 2)
                left += lr[i] * lr[i], right += lr[i + 1] * lr[i + 1];
            EXPECT_GT(left, 100 * right) << c.file << ": the tone is on the left alone";
            EXPECT_NEAR(double(lr.size()) / 2 / VIDEO_FILE_SOUND_RATE, 50 / 50.0, 0.03) << c.file;
        }
    }
    // The MP4's index comes before its data: a browser plays it while it loads.
    const std::vector<unsigned char> mp4 = raw_bytes("a.mp4");
    const std::string head(mp4.begin(), mp4.end());
    ASSERT_NE(head.find("mdat"), std::string::npos);
    EXPECT_LT(head.find("moov"), head.find("mdat"));
}

// The palette's colours come back in every block, enlarged pixels stay whole: each block's inner
// pixels and the pixels on both sides of every block edge.
TEST_F(VideoFileTest, FramesComeBackInThePalettesColoursWithSharpEnlargedPixels)
{
    for (int scale = 1; scale <= VIDEO_FILE_MAX_SCALE; scale++) {
        VideoSettings s;
        s.scale = scale;
        s.quality = 0;
        s.sound = false;
        ASSERT_TRUE(write_video("c.mp4", s, 1));
        const std::vector<std::vector<unsigned char>> frames = decoded_rgb("c.mp4", "eq(n,1)", W * scale, H * scale);
        ASSERT_EQ(frames.size(), 1u) << scale;
        int worst = 0;
        for (int y = 0; y < H * scale; y++)
            for (int x = 0; x < W * scale; x++) {
                const RGB& c = palette[block_colour(x / scale, y / scale, 1)];
                const unsigned char* got = &frames[0][(std::size_t(y) * W * scale + x) * 3];
                const int levels[3] = {c.r, c.g, c.b};
                for (int k = 0; k < 3; k++) {
                    const int want = (levels[k] << 2) | (levels[k] >> 4);
                    // Colour is kept for two pixels across and down: at scale 1 a block's edge shares it.
                    const bool edge = scale == 1 && (x % BLOCK == BLOCK - 1 || y % BLOCK == BLOCK - 1 ||
                                                     x % BLOCK == 0 || y % BLOCK == 0);
                    if (!edge)
                        worst = std::max(worst, std::abs(got[k] - want));
                }
            }
        EXPECT_LE(worst, 6) << "scale " << scale;
    }
}

TEST_F(VideoFileTest, RefusesWhatItCannotWriteAndSaysWhy)
{
    struct Case {
        int scale, width, quality, speed;
        const char* path;
        const char* says;
    };
    const Case cases[] = {
        {0, W, -1, -1, "a.mp4", "out of range"},
        {VIDEO_FILE_MAX_SCALE + 1, W, -1, -1, "a.mp4", "out of range"},
        {1, W + 1, -1, -1, "a.mp4", "out of range"}, // yuv420p takes even sizes only
        {1, W, 52, -1, "a.mp4", "out of range"},
        {1, W, -1, VIDEO_FILE_SPEEDS, "a.mp4", "out of range"},
        {1, W, -1, -1, "no_such_folder/a.mp4", "opening the file: No such file or directory"},
    };
    for (const Case& c : cases) {
        VideoSettings s;
        s.scale = c.scale;
        s.width = c.width;
        s.height = H;
        s.quality = c.quality;
        s.speed = c.speed;
        std::string problem;
        EXPECT_EQ(video_file_open(c.path, s, &problem), nullptr) << c.says;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    // A name that looks like an address is still a file's name.
    ASSERT_TRUE(write_video("http:x.mp4", VideoSettings{}, 1));
    EXPECT_FALSE(raw_bytes("http:x.mp4").empty());

    VideoSettings webm;
    webm.kind = VIDEO_WEBM;
    webm.quality = video_file_worst_quality(VIDEO_WEBM);
    webm.width = W;
    webm.height = H;
    std::string problem;
    VideoFile* v = video_file_open("w.webm", webm, &problem);
    EXPECT_NE(v, nullptr) << "WebM takes qualities up to 63: " << problem;
    BITMAP* small = create_bitmap_ex(8, W / 2, H);
    EXPECT_FALSE(video_file_add_frame(v, small, palette, 1));
    destroy_bitmap(small);
    EXPECT_FALSE(video_file_close(v, &problem));
    EXPECT_NE(problem.find("a frame of another size"), std::string::npos) << problem;
}

} // namespace
