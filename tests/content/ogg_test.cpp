// Ogg Vorbis streams made with oggenc, decoded from memory and from files.
#include "content/ogg.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "content/sound_fixture.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

class OggTest : public TempDirTest {
protected:
    // Opens a decoder over the bytes, decodes one sample and closes the decoder again. It returns
    // null when the open is refused, and otherwise whatever ogg_decode_sample gives. The caller
    // owns any sample returned and must destroy_sample it.
    static SAMPLE* decode(const Bytes& b)
    {
        OggDecoder* d = ogg_open_memory(b.data(), static_cast<long>(b.size()));
        if (!d)
            return nullptr;
        SAMPLE* s = ogg_decode_sample(d);
        ogg_close(d);
        return s;
    }
    // Largest distance from the silent level, over the whole sample.
    static int peak(const SAMPLE* s)
    {
        // Samples are read as unsigned 16-bit values with silence at 0x8000, so a full-scale swing
        // reaches 32768 either way.
        const uint16_t* w = static_cast<const uint16_t*>(s->data);
        int top = 0;
        // len counts frames, so stereo doubles the number of values scanned: 4410 stereo frames
        // give 8820 values.
        for (long i = 0; i < static_cast<long>(s->len) * (s->stereo ? 2 : 1); ++i)
            top = std::max(top, std::abs(w[i] - 0x8000));
        return top;
    }
};

TEST_F(OggTest, StreamsGiveTheirLengthRateChannelsAndLevel)
{
    struct Case {
        int rate, channels, frames;
    };
    // The cases span a single-frame mono stream up to a full second of 48 kHz stereo.
    const Case cases[] = {{22050, 1, 11025}, {44100, 2, 4410}, {8000, 1, 1}, {48000, 2, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        Bytes b = make_ogg("s.ogg", c.rate, c.channels, c.frames);
        ASSERT_FALSE(b.empty());
        OggDecoder* d = ogg_open_memory(b.data(), static_cast<long>(b.size()));
        ASSERT_NE(d, nullptr);
        // The decoder marks stereo as -1 and mono as 0, while the decoded sample uses TRUE and
        // FALSE.
        EXPECT_EQ(d->stereo, c.channels == 2 ? -1 : 0);
        EXPECT_EQ(d->frequency, c.rate);
        SAMPLE* s = ogg_decode_sample(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->bits, 16);
        EXPECT_EQ(s->stereo, c.channels == 2 ? TRUE : FALSE);
        EXPECT_EQ(s->freq, c.rate);
        EXPECT_EQ(static_cast<int>(s->len), c.frames);
        // Only cases above 1000 frames check the level, so the single-frame stream is left out.
        if (c.frames > 1000) {
            EXPECT_NEAR(peak(s), 16384, 2500); // the sine was at half scale
        }
        // Decoding the same decoder again gives the same sample: the source rewinds.
        SAMPLE* again = ogg_decode_sample(d);
        ASSERT_NE(again, nullptr);
        // The byte count is 4 per stereo frame (two 16-bit channels) and 2 per mono frame.
        EXPECT_EQ(0, memcmp(s->data, again->data, s->len * (s->stereo ? 4 : 2)));
        destroy_sample(again);
        destroy_sample(s);
        ogg_close(d);
    }
}

TEST_F(OggTest, ChainedLinksDecodeWholeUnlessTheirFormatsDiffer)
{
    Bytes a = make_ogg("a.ogg", 22050, 1, 5000, 1);
    Bytes b = make_ogg("b.ogg", 22050, 1, 3000, 2);
    Bytes other_rate = make_ogg("c.ogg", 11025, 1, 3000, 3);
    Bytes other_width = make_ogg("d.ogg", 22050, 2, 3000, 4);
    Bytes chain = a;
    chain.insert(chain.end(), b.begin(), b.end());
    SAMPLE* s = decode(chain);
    ASSERT_NE(s, nullptr);
    // Two chained links with the same rate and channel count decode as one sample of 5000 + 3000
    // frames.
    EXPECT_EQ(static_cast<int>(s->len), 8000);
    destroy_sample(s);
    // A second link at another rate, or with another channel count, makes the whole decode refused
    // instead of giving a partial sample.
    for (const Bytes* second : {&other_rate, &other_width}) {
        Bytes mixed = a;
        mixed.insert(mixed.end(), second->begin(), second->end());
        EXPECT_EQ(decode(mixed), nullptr);
    }
}

TEST_F(OggTest, BrokenOrForeignStreamsAreRefusedOrEndInSilence)
{
    Bytes good = make_ogg("g.ogg", 22050, 1, 10 * 22050); // ten seconds: several audio pages
    ASSERT_FALSE(good.empty());
    const Bytes empty, text = {'n', 'o', 't', ' ', 'o', 'g', 'g'};
    Bytes header_only(good.begin(), good.begin() + 200);
    // Opening alone is refused for empty input, for non-Ogg text and for the first 200 bytes of a
    // real stream.
    EXPECT_EQ(ogg_open_memory(empty.data(), 0), nullptr);
    EXPECT_EQ(ogg_open_memory(text.data(), static_cast<long>(text.size())), nullptr);
    EXPECT_EQ(ogg_open_memory(header_only.data(), static_cast<long>(header_only.size())), nullptr);

    // Cut short: whatever is left decodes, never more than the whole.
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    SAMPLE* s = decode(cut);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(static_cast<int>(s->len), 0);
    EXPECT_LT(static_cast<int>(s->len), 10 * 22050);
    destroy_sample(s);

    // Damaged audio pages: a clean refusal or a sample of at most the announced length.
    for (size_t at = good.size() / 3; at < good.size(); at += good.size() / 7) {
        Bytes bad = good;
        for (size_t i = at; i < at + 40 && i < bad.size(); ++i)
            bad[i] ^= 0x5A;
        SAMPLE* d = decode(bad);
        // Both outcomes pass; only a sample longer than the ten announced seconds fails.
        if (d) {
            EXPECT_LE(static_cast<int>(d->len), 10 * 22050);
            destroy_sample(d);
        }
    }

    Bytes wide = make_ogg("w.ogg", 22050, 3, 1000);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(decode(wide), nullptr); // a three-channel frame fits no sample
}

TEST_F(OggTest, MemorySourceReadsSeeksAndRewinds)
{
    const unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    OggDecoder d{};
    d.mem_start = d.mem_pos = data;
    d.mem_size = 10;
    unsigned char out[16] = {};
    // Reads copy whole elements only. Two 4-byte elements take bytes 0..7, so out[7] is 7 and the
    // position moves to 8.
    EXPECT_EQ(ogg_memory_read(out, 4, 2, &d), 2u);
    EXPECT_EQ(out[7], 7);
    EXPECT_EQ(ogg_memory_read(out, 4, 2, &d), 0u); // two bytes left: no whole element
    // With 1-byte elements, the two remaining bytes are read even though five were asked for.
    EXPECT_EQ(ogg_memory_read(out, 1, 5, &d), 2u);
    EXPECT_EQ(ogg_memory_tell(&d), 10);

    struct Seek {
        ogg_int64_t offset;
        int origin, result;
        long pos_after; // from a start at 4
    };
    // Each seek starts from position 4, and positions 0..10 are reachable. For example, -10 from
    // SEEK_END lands on 0 and 6 from SEEK_CUR lands on 10. Out-of-range targets, origin 3,
    // overflowing offsets and 2^32+1 all return -1 and leave the position at 4.
    const Seek seeks[] = {
        {10, SEEK_SET, 0, 10},        {11, SEEK_SET, -1, 4},        {-1, SEEK_SET, -1, 4},
        {0, SEEK_END, 0, 10},         {1, SEEK_END, -1, 4},         {-10, SEEK_END, 0, 0},
        {-5, SEEK_CUR, -1, 4},        {6, SEEK_CUR, 0, 10},         {2, 3, -1, 4},
        {INT64_MAX, SEEK_CUR, -1, 4}, {INT64_MIN, SEEK_END, -1, 4}, {(1LL << 32) + 1, SEEK_SET, -1, 4},
    };
    for (const Seek& s : seeks) {
        SCOPED_TRACE(testing::Message() << s.offset << " from " << s.origin);
        // Resetting before each seek lets a refused seek show an unchanged position of 4.
        d.mem_pos = data + 4;
        EXPECT_EQ(ogg_memory_seek(&d, s.offset, s.origin), s.result);
        EXPECT_EQ(ogg_memory_tell(&d), s.pos_after);
    }
    // Closing a memory source returns 0 and moves the position back to the start of the data.
    EXPECT_EQ(ogg_memory_close(&d), 0);
    EXPECT_EQ(d.mem_pos, data);
}

TEST_F(OggTest, FileSourceDecodesLikeMemoryAndLeavesARefusedFileOpen)
{
    Bytes b = make_ogg("f.ogg", 22050, 2, 3000);
    SAMPLE* from_memory = decode(b);
    ASSERT_NE(from_memory, nullptr);
    FILE* f = fopen("f.ogg", "rb");
    ASSERT_NE(f, nullptr);
    OggDecoder* d = ogg_open_file(f);
    ASSERT_NE(d, nullptr);
    // For a file source, mem_size equals the file's length in bytes.
    EXPECT_EQ(d->mem_size, static_cast<int32_t>(b.size()));
    SAMPLE* from_file = ogg_decode_sample(d);
    ogg_close(d); // closes the file
    ASSERT_NE(from_file, nullptr);
    EXPECT_EQ(from_file->len, from_memory->len);
    // The stream is stereo, so each frame takes 4 bytes.
    EXPECT_EQ(0, memcmp(from_file->data, from_memory->data, from_file->len * 4));
    destroy_sample(from_file);
    destroy_sample(from_memory);

    write_text("x.ogg", "plain text, no stream");
    FILE* x = fopen("x.ogg", "rb");
    ASSERT_NE(x, nullptr);
    // A refused file is not closed by ogg_open_file; the caller keeps it and must close it.
    EXPECT_EQ(ogg_open_file(x), nullptr);
    rewind(x); // still ours and usable
    EXPECT_EQ(fgetc(x), 'p');
    fclose(x);
}

} // namespace
