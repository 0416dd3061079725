// The game's own data set as the game loads it: both datafiles, the palette rules, Gorvin's folder and Pimsa's
// datafile.
#include "build_config.h"

#include <allegro.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Every path below is built from this root: the game's datafiles sit under its data folder, and
// the characters under its characters folder.
const std::string GAME_DIR = KRESTAL_GAME_DIR;
const std::string CHARACTER_DIR = GAME_DIR + "/characters/gorvin_the_trekkel";

// Sets Allegro's packfile password only for this one load and resets it to null afterwards, so the
// character datafiles and samples loaded later are read without a password. Passing null here
// loads with no password, which the refusal test relies on. The result is null when the file does
// not load.
DATAFILE* load_game_datafile(const std::string& name, const char* password)
{
    packfile_password(password);
    DATAFILE* d = load_datafile((GAME_DIR + "/data/" + name).c_str());
    packfile_password(nullptr);
    return d;
}

// Counts entries up to the DAT_END entry that closes every Allegro datafile array, leaving that
// entry out. For example, a count of 99 means objects 0..98, with data[99] being the end marker.
int object_count(const DATAFILE* d)
{
    int n = 0;
    while (d[n].type != DAT_END)
        n++;
    return n;
}

// Casts without checking the object's type. Callers either test the type first or rely on the
// layout checked in DataDatHoldsEveryObjectOfItsKind.
BITMAP* bmp(DATAFILE* d, int i) { return static_cast<BITMAP*>(d[i].dat); }

// The colour indices a picture or a line of text uses.
void collect_indices(BITMAP* b, std::set<int>& used)
{
    // Reads line[y][x] as one byte per pixel, so the indices are meaningful only for 8-bit
    // bitmaps. Repeated indices collapse in the set.
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            used.insert(b->line[y][x]);
}

// Sheet frames as the character loader cuts them: corners column by column, width along the top row
// and height down the left column, each stopping at index 255 and never taking the last column or row.
struct Frame {
    // Top-left corner in sheet coordinates, and size in pixels.
    int x, y, w, h;
};

// Returns at most count frames, and fewer when the sheet runs out or a cut gives zero size. Asking
// for one more frame than expected lets a caller see an extra frame on the sheet.
std::vector<Frame> cut_sheet(BITMAP* s, int count)
{
    std::vector<Frame> frames;
    int x = 0, y = 0;
    for (int k = 0; k < count; k++) {
        // Searches for the next corner column by column, top to bottom, skipping background
        // pixels; reaching the bottom of a column moves on to the top of the next.
        while (x < s->w && getpixel(s, x, y) == 255)
            if (++y >= s->h)
                y = 0, x++;
        if (x >= s->w)
            break;
        Frame f{x, y, 0, 0};
        while (x + f.w < s->w - 1 && getpixel(s, x + f.w, y) != 255)
            f.w++;
        while (y + f.h < s->h - 1 && getpixel(s, x, y + f.h) != 255)
            f.h++;
        // A corner in the last column or last row gives zero width or height, because the
        // measuring loops stop one short of the edge.
        if (f.w == 0 || f.h == 0)
            break;
        frames.push_back(f);
        // The next search starts at the top of the column just right of this frame, so frames are
        // expected side by side along the sheet.
        x += f.w;
        y = 0;
    }
    return frames;
}

// A read cursor over an Ogg file held in memory. pos never passes size, because ogg_read clamps
// each copy.
struct MemoryOgg {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// Works like fread for libvorbisfile: it copies at most the bytes left, advances the cursor, and
// returns whole items read. A return of 0 at the end of the buffer ends the stream. A size of 0
// returns 0 rather than dividing by it.
size_t ogg_read(void* out, size_t size, size_t n, void* src)
{
    auto* m = static_cast<MemoryOgg*>(src);
    size_t bytes = std::min(size * n, m->size - m->pos);
    std::memcpy(out, m->data + m->pos, bytes);
    m->pos += bytes;
    return size ? bytes / size : 0;
}

// A decoded sound as mono samples in -1..1.
struct Sound {
    // Samples per second. It stays 0 when nothing has been decoded, and seconds() then returns 0.
    long rate = 0;
    std::vector<float> samples;
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

// Decodes the whole Ogg file held in memory, mixing its channels; false if it does not open.
bool decode_ogg(const void* data, long size, Sound& out)
{
    // Only a read callback is given, so the stream cannot seek and nothing closes the buffer. The
    // memory stays owned by whoever passed it in, here the datafile.
    MemoryOgg m{static_cast<const unsigned char*>(data), static_cast<size_t>(size), 0};
    ov_callbacks cb{ogg_read, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0)
        return false;
    // ov_info with -1 gives the current bitstream's rate and channel count, used for the whole
    // file.
    out.rate = ov_info(&vf, -1)->rate;
    int channels = ov_info(&vf, -1)->channels, section = 0;
    char buf[4096];
    // ov_read is asked for little-endian (0), 16-bit (2), signed (1) samples, channels
    // interleaved. It returns the number of bytes filled. Zero at the end, or a negative error,
    // stops the loop.
    for (long got; (got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;)
        for (long at = 0; at + 2 * channels <= got; at += 2 * channels) {
            float sum = 0;
            for (int c = 0; c < channels; c++) {
                int16_t v;
                std::memcpy(&v, buf + at + 2 * c, 2);
                // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1. Averaging the
                // channels then keeps the mix within -1..1.
                sum += v / 32768.0f;
            }
            out.samples.push_back(sum / static_cast<float>(channels));
        }
    ov_clear(&vf);
    return true;
}

// A character's sound file as Allegro loads it.
Sound load_wav(const std::string& path)
{
    // If Allegro cannot load the file, an empty Sound (rate 0, no samples) is returned; the caller
    // tests for empty samples.
    Sound out;
    SAMPLE* s = load_sample(path.c_str());
    if (!s)
        return out;
    out.rate = s->freq;
    int channels = s->stereo ? 2 : 1;
    // The data is interleaved, so stepping by the channel count over len frames takes only the
    // first channel of each frame. Stereo is not mixed here, unlike decode_ogg.
    for (unsigned long i = 0; i < s->len * static_cast<unsigned long>(channels);
         i += static_cast<unsigned long>(channels)) {
        // Allegro samples are unsigned, centred at 32768 for 16 bits and at 128 for 8 bits. For 8
        // bits, 0 maps to -1 and 255 to about 0.992.
        float v = s->bits == 16 ? (static_cast<const uint16_t*>(s->data)[i] - 32768) / 32768.0f
                                : (static_cast<const uint8_t*>(s->data)[i] - 128) / 128.0f;
        out.samples.push_back(v);
    }
    destroy_sample(s);
    return out;
}

// Converts a power ratio to dB. The clamp puts silence at -200 dB, the same floor loudness_db
// starts from.
double to_db(double power) { return 10 * std::log10(std::max(power, 1e-20)); }

// Uses 20·log10 for an amplitude: full scale 1.0 gives 0 dB, and 0.5 gives about -6.02 dB.
double peak_db(const std::vector<float>& x)
{
    float top = 0;
    for (float v : x)
        top = std::max(top, std::fabs(v));
    return 20 * std::log10(std::max(top, 1e-10f));
}

// RMS level in dBFS of the samples [from, to).
double rms_db(const std::vector<float>& x, size_t from, size_t to)
{
    // to must not exceed the sample count. An empty range divides by 1 and gives the -200 dB
    // floor.
    double sum = 0;
    for (size_t i = from; i < to; i++)
        sum += static_cast<double>(x[i]) * x[i];
    return to_db(sum / static_cast<double>(std::max<size_t>(1, to - from)));
}

// Loudness of a call: RMS of its loudest 400 ms, in dBFS.
double loudness_db(const Sound& s)
{
    // The window is 0.4 s of samples (17640 at 44100 Hz), or the whole sound if it is shorter.
    // Windows step by an eighth of that (2205), so they overlap and a loud passage is not split
    // between two windows.
    size_t window = std::min(s.samples.size(), static_cast<size_t>(s.rate * 2 / 5));
    double best = -200;
    for (size_t at = 0; at + window <= s.samples.size(); at += std::max<size_t>(1, window / 8))
        best = std::max(best, rms_db(s.samples, at, at + window));
    return best;
}

// Share of the sound's power above about 2 kHz (what a first difference lets through): brightness.
double brightness(const Sound& s)
{
    // The first difference has gain 2·sin(π·f/rate), so a sine's ratio is that gain squared. At
    // 44100 Hz, a 1 kHz tone gives about 0.02 and a 4 kHz tone about 0.32. The first sample is
    // left out of both sums.
    double all = 0, high = 0;
    for (size_t i = 1; i < s.samples.size(); i++) {
        all += static_cast<double>(s.samples[i]) * s.samples[i];
        double d = s.samples[i] - s.samples[i - 1];
        high += d * d;
    }
    // A silent or empty sound gives 0.
    return high / std::max(all, 1e-20);
}

// A coarse spectrogram: power in five bands (split at 300, 800, 2000 and 5000 Hz) over 50 ms frames
// for the first two seconds, in dB with a floor at -70.
std::vector<double> coarse_spectrogram(const Sound& s)
{
    const double splits[4] = {300, 800, 2000, 5000};
    // Frames are rate/20 samples long (2205 at 44100 Hz). There are 40 frames of 5 bands, stored
    // frame by frame at index frame·5 + band.
    const size_t frame = static_cast<size_t>(s.rate / 20), frames = 40;
    std::vector<double> power(frames * 5, 0.0), low(4, 0.0);
    for (size_t i = 0; i < s.samples.size() && i / frame < frames; i++) {
        double below = 0, x = s.samples[i];
        for (int b = 0; b < 4; b++) {
            // Each low[b] is a one-pole low-pass at split b, and its state carries across frames.
            // Each band is the difference between neighbouring low-passes, starting from 0 below
            // the first split. The fifth band, what is left above the highest low-pass, is added
            // after this loop.
            low[b] += (1 - std::exp(-2 * M_PI * splits[b] / s.rate)) * (x - low[b]);
            double band = low[b] - below;
            power[i / frame * 5 + b] += band * band;
            below = low[b];
        }
        power[i / frame * 5 + 4] += (x - below) * (x - below);
    }
    // Each cell becomes its mean power per sample, in dB. Cells past the end of a sound stay at 0
    // and come out at the -70 floor.
    for (double& p : power)
        p = std::max(-70.0, to_db(p / static_cast<double>(frame)));
    return power;
}

class DataSet : public ::testing::Test {
protected:
    // Allegro starts without any graphics, sound or input system. COLORCONV_NONE keeps loaded
    // bitmaps at 8 bits with their own indices, which the palette tests compare directly.
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_conversion(COLORCONV_NONE);
    }
    // data.dat is loaded afresh for every test. A failed ASSERT in SetUp skips the test body, and
    // TearDown unloads only what did load.
    void SetUp() override
    {
        data = load_game_datafile("data.dat", KRESTAL_DATAFILE_PASSWORD_PLAIN);
        ASSERT_NE(data, nullptr) << "data/data.dat does not load with the build's password";
    }
    void TearDown() override
    {
        if (data)
            unload_datafile(data);
    }
    DATAFILE* data = nullptr;
};

TEST_F(DataSet, DataDatHoldsEveryObjectOfItsKind)
{
    // The expected layout is: object 0 the palette, 43..45 fonts, every other object a bitmap. For
    // example, i = 44 expects DAT_FONT and i = 46 expects DAT_BITMAP, which must be 8-bit.
    ASSERT_EQ(object_count(data), 99);
    for (int i = 0; i < 99; i++) {
        int expected = i == 0 ? DAT_PALETTE : (i >= 43 && i <= 45) ? DAT_FONT : DAT_BITMAP;
        EXPECT_EQ(data[i].type, expected) << "object " << i;
        if (expected == DAT_BITMAP) {
            EXPECT_EQ(bitmap_color_depth(bmp(data, i)), 8) << "object " << i;
        }
    }
}

TEST_F(DataSet, PicturesHaveTheSizesTheDrawingReliesOn)
{
    // The bounds are inclusive; when the minimum equals the maximum, the size must be exact.
    struct Case {
        int index;
        int min_w, max_w, min_h, max_h;
        const char* why;
    };
    const Case cases[] = {
        {8, 16, 16, 100, 100, "combo meter filling"},
        {54, 640, 640, 480, 480, "instructions picture"},
        {94, 640, 640, 480, 480, "full-screen background"},
        {68, 75, 640, 124, 124, "wall segment: one repeat, covering 75 columns at either edge"},
        {3, 34, 34, 33, 33, "no icon over its answer box"},
        {4, 34, 34, 33, 33, "yes icon over its answer box"},
        {56, 410, 640, 410, 480, "panel drawn unscaled behind the replay browser"},
        {46, 360, 640, 220, 480, "game-over panel under its three result lines"},
        {95, 127, 635, 31, 475, "replay panel under its icons, name and bar"},
        {55, 1, 40, 1, 48, "menu cursor left of the item"},
    };
    for (const Case& c : cases) {
        BITMAP* b = bmp(data, c.index);
        EXPECT_GE(b->w, c.min_w) << c.why;
        EXPECT_LE(b->w, c.max_w) << c.why;
        EXPECT_GE(b->h, c.min_h) << c.why;
        EXPECT_LE(b->h, c.max_h) << c.why;
    }
    EXPECT_EQ(bmp(data, 6)->w, bmp(data, 6)->h) << "the clock hand turns about its centre";
    // There are 11 platform sets of three consecutive objects from index 10: set s is objects
    // 10+3s, 11+3s and 12+3s. Set 10 therefore ends at 42, just before the fonts at 43.
    for (int set = 0; set < 11; set++) {
        BITMAP* left = bmp(data, 10 + 3 * set);
        BITMAP* middle = bmp(data, 11 + 3 * set);
        BITMAP* right = bmp(data, 12 + 3 * set);
        EXPECT_EQ(middle->w, 16) << "platform middle of set " << set << " is one column";
        EXPECT_EQ(left->w, 21) << "left end of set " << set << " covers its column and 5 pixels";
        EXPECT_EQ(right->w, 21) << "right end of set " << set;
        EXPECT_TRUE(left->h == middle->h && right->h == middle->h) << "set " << set;
    }
    // The praise pictures are objects 58..67, one for each of ten levels, and none may be wider
    // than the screen.
    for (int level = 0; level < 10; level++)
        EXPECT_LE(bmp(data, 58 + level)->w, 640) << "praise " << level;
}

TEST_F(DataSet, FontsCarryTheGlyphsTheGameReliesOn)
{
    FONT* menu = static_cast<FONT*>(data[43].dat);
    FONT* title = static_cast<FONT*>(data[44].dat);
    FONT* small = static_cast<FONT*>(data[45].dat);
    EXPECT_TRUE(is_color_font(menu));
    EXPECT_TRUE(is_color_font(title));
    EXPECT_TRUE(is_mono_font(small)) << "font 45 is drawn in the caller's colours";
    // Every printable ASCII character, 0x20..0x7E, must advance the pen in each of the three
    // fonts.
    for (FONT* f : {menu, title, small})
        for (int c = 0x20; c <= 0x7E; c++) {
            char text[2] = {static_cast<char>(c), 0};
            EXPECT_GT(text_length(f, text), 0) << "character " << c;
        }
    // Draws one glyph and tells its pixels apart from another's; 0xA4 is written in UTF-8.
    auto picture = [](FONT* f, const char* text) {
        BITMAP* b = create_bitmap_ex(8, 64, 64);
        clear_to_color(b, 0);
        textout_ex(b, f, text, 0, 0, is_mono_font(f) ? 15 : -1, -1);
        std::vector<int> pixels;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                pixels.push_back(b->line[y][x]);
        destroy_bitmap(b);
        return pixels;
    };
    // A glyph that draws nothing equals this picture.
    const std::vector<int> blank(64 * 64, 0);
    struct Pair {
        FONT* font;
        const char* a;
        const char* b;
        const char* what;
    };
    const Pair pairs[] = {{menu, "}", "{", "full and empty bar cells"},
                          {small, "}", "{", "folder and file icons"},
                          {title, "\xC2\xA4", "%", "step-back and confirm signs"}};
    for (const Pair& p : pairs) {
        EXPECT_NE(picture(p.font, p.a), blank) << p.what;
        EXPECT_NE(picture(p.font, p.b), blank) << p.what;
        EXPECT_NE(picture(p.font, p.a), picture(p.font, p.b)) << p.what;
    }
    EXPECT_GT(text_height(menu), 12) << "the menu steps text_height - 12 per item";
}

TEST_F(DataSet, PaletteFollowsTheGameRules)
{
    // Allegro palette components run 0..63, so the brightness threshold of 48 below is near the
    // top of that range.
    RGB* pal = static_cast<RGB*>(data[0].dat);
    EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0) << "entry 0 is black";
    std::set<int> brick;
    collect_indices(bmp(data, 1), brick);
    // The set is ordered, so begin and rbegin give the brick's lowest and highest index; both must
    // lie in 16..31.
    EXPECT_GE(*brick.begin(), 16);
    EXPECT_LE(*brick.rbegin(), 31) << "the brick uses only the background shades";
    // Entries 17..31 must each be strictly darker, by component sum, than the entry before, so the
    // ramp runs from 16 down to 31.
    for (int i = 17; i < 32; i++)
        EXPECT_LT(pal[i].r + pal[i].g + pal[i].b, pal[i - 1].r + pal[i - 1].g + pal[i - 1].b)
            << "background shades form a ramp at " << i;
    // The 16 entries 224..239 go in as RGB triples; any duplicate would leave the set with fewer
    // than 16.
    std::set<std::vector<int>> cycling;
    for (int i = 224; i < 240; i++) {
        cycling.insert({pal[i].r, pal[i].g, pal[i].b});
        EXPECT_GE(std::max({pal[i].r, pal[i].g, pal[i].b}), 48) << "cycling colour " << i << " is bright";
    }
    EXPECT_EQ(cycling.size(), 16u) << "the cycling colours are all different";
}

// The character's palette becomes the screen palette, so it must agree with the data set's palette
// on every entry the game's pictures and fonts use, and on the entries the game draws with by number.
TEST_F(DataSet, DefaultCharacterPaletteCarriesTheGameColours)
{
    // Only the sheet's palette is needed, so the bitmap is freed at once.
    PALETTE sheet_pal;
    BITMAP* sheet = load_bitmap((CHARACTER_DIR + "/gorvin.pcx").c_str(), sheet_pal);
    ASSERT_NE(sheet, nullptr);
    destroy_bitmap(sheet);
    std::set<int> used = {1, 3, 5, 8, 10, 15, 30, 41, 105};
    // Starting at 1 skips the palette. The fonts are skipped by the type check and collected from
    // drawn text below.
    for (int i = 1; i < 99; i++)
        if (data[i].type == DAT_BITMAP)
            collect_indices(bmp(data, i), used);
    BITMAP* text = create_bitmap_ex(8, 2000, 50);
    // Only fonts 43 and 44 are drawn, in their own colours. Font 45 is mono and takes the caller's
    // colours, so it brings no indices of its own.
    for (int f = 43; f <= 44; f++) {
        clear_to_color(text, 0);
        std::string all;
        for (int c = 0x20; c <= 0x7E; c++)
            all += static_cast<char>(c);
        textout_ex(text, static_cast<FONT*>(data[f].dat), (all + "\xC2\xA4").c_str(), 0, 0, -1, -1);
        collect_indices(text, used);
    }
    destroy_bitmap(text);
    RGB* pal = static_cast<RGB*>(data[0].dat);
    for (int i : used) {
        if (i == 0)
            continue; // forced to black on loading either palette
        EXPECT_TRUE(pal[i].r == sheet_pal[i].r && pal[i].g == sheet_pal[i].g && pal[i].b == sheet_pal[i].b)
            << "entry " << i;
    }
    // cut_sheet treats 255 as the sheet background, so no game picture or font may use it.
    EXPECT_EQ(used.count(255), 0u) << "the sheet background colour is left to the character";
}

// Pimsa comes as one character datafile: palette, 15 frames, seven sounds, music and a closing note
// (the last object is never taken as a sound). Her palette keeps the game's colours below hers.
TEST_F(DataSet, SecondCharacterDatafileHoldsFramesSoundsAndMusic)
{
    const std::string dir = GAME_DIR + "/characters/pimsa_the_hopkin";
    std::ifstream def(dir + "/pimsa_the_hopkin.txt");
    std::string first, second;
    std::getline(def, first);
    // The first line of the definition file is read and ignored; only the second is checked.
    std::getline(def, second);
    EXPECT_EQ(second, "[datafile] pimsa.dat");
    // The load runs with no password set, since load_game_datafile resets it after each use.
    DATAFILE* d = load_datafile((dir + "/pimsa.dat").c_str());
    ASSERT_NE(d, nullptr) << "a character datafile loads without a password";
    // The 25 objects are laid out as: 0 the palette, 1..15 frames, 16..23 sounds and music, 24 the
    // closing object.
    ASSERT_EQ(object_count(d), 25);
    ASSERT_EQ(d[0].type, DAT_PALETTE);
    RGB* mine = static_cast<RGB*>(d[0].dat);
    RGB* game = static_cast<RGB*>(data[0].dat);
    // Entries 1..239 must match the game's palette. Entry 0 and entries 240..255 are not compared.
    for (int i = 1; i < 240; i++)
        EXPECT_TRUE(mine[i].r == game[i].r && mine[i].g == game[i].g && mine[i].b == game[i].b) << "entry " << i;
    for (int k = 0; k < 15; k++) {
        ASSERT_EQ(d[k + 1].type, DAT_BITMAP) << "frame " << k;
        BITMAP* f = bmp(d, k + 1);
        EXPECT_EQ(bitmap_color_depth(f), 8);
        // Frame 12 is 40×40, frames 13 and 14 are 37×50, and every other frame is 32×51. For
        // example, k = 13 gives height 50 and width 37.
        EXPECT_EQ(f->h, k == 12 ? 40 : k >= 13 ? 50 : 51) << "frame " << k;
        EXPECT_EQ(f->w, k == 12 ? 40 : k >= 13 ? 37 : 32) << "frame " << k;
    }
    for (int i = 16; i <= 23; i++) {
        double seconds = 0;
        // Each object is either an Allegro sample, timed as len/freq, or raw data decoded as Ogg
        // Vorbis. Object 23, the music, may run 5..40 s; the others 0.05..4 s.
        if (d[i].type == DAT_SAMPLE) {
            const SAMPLE* s = static_cast<SAMPLE*>(d[i].dat);
            seconds = static_cast<double>(s->len) / s->freq;
        } else {
            ASSERT_EQ(d[i].type, DAT_DATA) << "object " << i;
            Sound sound;
            ASSERT_TRUE(decode_ogg(d[i].dat, d[i].size, sound)) << "object " << i;
            seconds = sound.seconds();
        }
        EXPECT_GT(seconds, 0.05) << "object " << i;
        EXPECT_LE(seconds, i == 23 ? 40.0 : 4.0) << "object " << i;
        if (i == 23) {
            EXPECT_GE(seconds, 5.0) << "the music is long enough to loop";
        }
    }
    unload_datafile(d);
}

TEST(DataSetFiles, DatafilesRefuseToLoadWithoutThePassword)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    for (const char* name : {"data.dat", "sfx13.dat"}) {
        // With no password, the encrypted datafiles must fail to load. Anything that does load is
        // freed so the test does not leak it.
        DATAFILE* d = load_game_datafile(name, nullptr);
        EXPECT_EQ(d, nullptr) << name;
        if (d)
            unload_datafile(d);
    }
}

TEST(DataSetFiles, SoundBankStaysSmall)
{
    // Opening at the end makes tellg give the file size. The limit is 2 MiB, or 2097152 bytes.
    std::ifstream sfx(GAME_DIR + "/data/sfx13.dat", std::ios::binary | std::ios::ate);
    ASSERT_TRUE(sfx.good());
    EXPECT_LT(static_cast<long>(sfx.tellg()), 2L * 1024 * 1024) << "data/sfx13.dat in bytes";
}

// Positions in data/sfx13.dat: the sound names in alphabetical order.
constexpr int BG_BEAT = 2, BG_MENY = 3, HURRY_UP = 10, RING = 13;
// Indices into BANK_NAMES, ordered from the smallest combo's call to the largest: 8 is good and 20
// is unbelievable.
const int COMBO_CALLS[10] = {8, 18, 9, 17, 21, 1, 5, 6, 15, 20}; // good .. unbelievable
const int OTHER_CALLS[4] = {10, 7, 19, 0};                       // hurry up, game over, try again, all right
// Indexed by position in the bank; used only to name sounds in failure messages.
const char* const BANK_NAMES[22] = {"aight",       "amazing",  "bg_beat",      "bg_meny",  "cheer",   "extreme",
                                    "fantastic",   "gameover", "good",         "great",    "hurryup", "menu_change",
                                    "menu_choose", "ring",     "splat",        "splendid", "step",    "super",
                                    "sweet",       "tryagain", "unbelievable", "wow"};

// Every sound of the bank, decoded once for all the checks below.
class SoundBankData : public ::testing::Test {
protected:
    // If the bank does not load, objects stays 0 and every test fails in SetUp. At most 22 objects
    // are decoded; a bank of any other size also fails SetUp.
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        DATAFILE* sfx = load_game_datafile("sfx13.dat", KRESTAL_DATAFILE_PASSWORD_PLAIN);
        if (!sfx)
            return;
        objects = object_count(sfx);
        for (int i = 0; i < std::min(objects, 22); i++)
            opened[i] = decode_ogg(sfx[i].dat, sfx[i].size, bank[i]);
        unload_datafile(sfx);
    }
    // Runs before each test, so a bad bank stops each test before it reads bank or opened.
    void SetUp() override { ASSERT_EQ(objects, 22) << "data/sfx13.dat loads with its 22 sounds"; }
    static int objects;
    static bool opened[22];
    static Sound bank[22];
};
// opened starts all false and bank empty until SetUpTestSuite fills them.
int SoundBankData::objects = 0;
bool SoundBankData::opened[22];
Sound SoundBankData::bank[22];

TEST_F(SoundBankData, EverySoundDecodesToItsLength)
{
    for (int i = 0; i < 22; i++) {
        const Sound& s = bank[i];
        ASSERT_TRUE(opened[i]) << BANK_NAMES[i] << " does not open as Ogg Vorbis";
        // Cues must last 0.05..4 s, the menu music 60..150 s and the beat 90..150 s. Every sound
        // must peak between -20 and -0.1 dBFS.
        double min = 0.05, max = 4; // a short cue, audible
        if (i == BG_MENY)
            min = 60, max = 150; // a piece of music long enough not to wear thin
        if (i == BG_BEAT)
            min = 90, max = 150;
        EXPECT_GE(s.seconds(), min) << BANK_NAMES[i] << " lasts " << s.seconds() << " s";
        EXPECT_LE(s.seconds(), max) << BANK_NAMES[i] << " lasts " << s.seconds() << " s";
        EXPECT_LT(peak_db(s.samples), -0.1) << BANK_NAMES[i] << " reaches full scale: it clips";
        EXPECT_GT(peak_db(s.samples), -20) << BANK_NAMES[i] << " is nearly silent";
    }
}

TEST_F(SoundBankData, AnnouncerCallsShareOneLoudnessWithHeadroom)
{
    // The 14 calls are the ten combo calls followed by the four others.
    std::vector<int> calls(std::begin(COMBO_CALLS), std::end(COMBO_CALLS));
    calls.insert(calls.end(), std::begin(OTHER_CALLS), std::end(OTHER_CALLS));
    // quietest starts at 0 dB, above any RMS of samples within -1..1; loudest starts at the -200
    // dB floor. The first call therefore sets both.
    double quietest = 0, loudest = -200;
    std::string levels;
    for (int i : calls) {
        double l = loudness_db(bank[i]);
        quietest = std::min(quietest, l), loudest = std::max(loudest, l);
        levels += std::string(" ") + BANK_NAMES[i] + " " + std::to_string(l);
        EXPECT_LT(peak_db(bank[i].samples), -1.0)
            << BANK_NAMES[i] << " peaks at " << peak_db(bank[i].samples) << " dBFS";
    }
    // The spread across all 14 calls must be at most 2 dB. levels lists each call with its
    // loudness for the failure message.
    EXPECT_LE(loudest - quietest, 2.0) << "loudness of the calls in dBFS:" << levels;
    EXPECT_LT(loudness_db(bank[RING]), loudness_db(bank[HURRY_UP]))
        << "the bell rings together with the hurry-up call and must not drown it";
}

// Bigger combos get a brighter, longer call; loudness alone is kept level.
TEST_F(SoundBankData, ComboCallsRiseInEnergy)
{
    // Sums over the five smallest calls (COMBO_CALLS[0..4]) are compared with sums over the five
    // largest ([5..9]). Brightness must rise by more than 20%, and length must simply be greater.
    double low_bright = 0, high_bright = 0, low_len = 0, high_len = 0;
    for (int k = 0; k < 5; k++) {
        low_bright += brightness(bank[COMBO_CALLS[k]]), high_bright += brightness(bank[COMBO_CALLS[k + 5]]);
        low_len += bank[COMBO_CALLS[k]].seconds(), high_len += bank[COMBO_CALLS[k + 5]].seconds();
    }
    EXPECT_GT(high_bright, low_bright * 1.2) << "brightness of the five largest calls against the five smallest";
    EXPECT_GT(high_len, low_len) << "length of the five largest calls against the five smallest";
    EXPECT_GT(brightness(bank[COMBO_CALLS[9]]), brightness(bank[COMBO_CALLS[0]])) << "unbelievable against good";
}

// Played in a loop, the end runs into the start: no step in the waveform and no jump in loudness.
TEST_F(SoundBankData, MusicLoopsWithoutASeam)
{
    for (int i : {BG_BEAT, BG_MENY}) {
        const std::vector<float>& x = bank[i].samples;
        // second is one second of samples and near a tenth of it. The sound must exceed two
        // seconds so the two one-second windows compared below do not overlap.
        size_t n = x.size(), second = static_cast<size_t>(bank[i].rate), near = second / 10;
        ASSERT_GT(n, 2 * second) << BANK_NAMES[i];
        // How far each sample lies from the straight line through the two before it, near the seam
        // and across it: a click is a miss many times the ordinary one.
        auto miss = [&x, n](size_t k) {
            float a = x[(k + n - 2) % n], b = x[(k + n - 1) % n];
            return std::fabs(x[k % n] - (2 * b - a));
        };
        double ordinary = 0;
        // These are 2·near predictions, half before the seam and half after, the seam included.
        for (size_t k = n - near; k < n + near; k++)
            ordinary += miss(k);
        ordinary /= static_cast<double>(2 * near);
        // The absolute 0.01 keeps a very quiet stretch around the seam, where the ordinary miss is
        // tiny, from failing.
        EXPECT_LE(miss(n), 4 * ordinary + 0.01)
            << BANK_NAMES[i] << ": step at the loop point " << miss(n) << " against " << ordinary << " near it";
        // The first and last second's RMS levels must lie within 2 dB of each other.
        double first = rms_db(x, 0, second), last = rms_db(x, n - second, n);
        EXPECT_LT(std::fabs(first - last), 2.0)
            << BANK_NAMES[i] << ": first second " << first << " dBFS, last second " << last << " dBFS";
    }
}

TEST(DataSetFiles, DefaultCharacterFolderFollowsTheSheetRules)
{
    // This test does not use a fixture, so it starts Allegro and keeps 8-bit indices itself.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_conversion(COLORCONV_NONE);
    std::ifstream def(CHARACTER_DIR + "/gorvin_the_trekkel.txt");
    ASSERT_TRUE(def.good());
    std::set<std::string> keys;
    // Only lines of the form "[key] value" count. The key keeps its brackets, and the value is
    // everything after the spaces and tabs that follow the closing bracket.
    for (std::string line; std::getline(def, line);) {
        size_t close = line.find(']');
        if (line.empty() || line[0] != '[' || close == std::string::npos)
            continue;
        std::string key = line.substr(0, close + 1), value = line.substr(line.find_first_not_of(" \t", close + 1));
        keys.insert(key);
        std::string path = CHARACTER_DIR + "/" + value;
        EXPECT_TRUE(exists(path.c_str())) << key << " names a missing file";
        // Every entry other than [frames] must load as an Allegro sample.
        if (key != "[frames]") {
            SAMPLE* s = load_sample(path.c_str());
            EXPECT_NE(s, nullptr) << key;
            if (s)
                destroy_sample(s);
        }
    }
    EXPECT_EQ(keys, (std::set<std::string>{"[frames]", "[greeting]", "[edge]", "[pause]", "[death]", "[jumplo]",
                                           "[jumpmed]", "[jumphi]"}));
    PALETTE pal;
    BITMAP* sheet = load_bitmap((CHARACTER_DIR + "/gorvin.pcx").c_str(), pal);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(bitmap_color_depth(sheet), 8);
    // Sixteen frames are asked for, so a sheet holding a sixteenth frame fails the count.
    std::vector<Frame> frames = cut_sheet(sheet, 16);
    ASSERT_EQ(frames.size(), 15u) << "exactly 15 frames";
    for (int k = 0; k < 15; k++) {
        const Frame& f = frames[k];
        bool feet = false;
        // Feet means any pixel in the frame's last row other than index 0.
        for (int x = 0; x < f.w; x++)
            feet |= getpixel(sheet, f.x + x, f.y + f.h - 1) != 0;
        if (k == 12)
            continue; // the spinning ball is drawn rotated about its centre
        // Frames are drawn 51 rows above the feet line, the balancing ones 50 and centred when mirrored;
        // on the ground (not frames 5..8, in the air) the feet touch the last row.
        EXPECT_EQ(f.h, k >= 13 ? 50 : 51) << "frame " << k;
        if (k < 5 || k > 8) {
            EXPECT_TRUE(feet) << "frame " << k << " has its feet on its last row";
        }
        if (k >= 13) {
            EXPECT_EQ(f.w, 37) << "frame " << k;
        } else {
            // The remaining frames must be 28..40 pixels wide, inclusive.
            EXPECT_TRUE(f.w >= 28 && f.w <= 40) << "frame " << k;
        }
    }
    destroy_bitmap(sheet);
}

// Gorvin's sounds stand apart from each other at a glance of a spectrogram and keep their headroom.
TEST(DataSetFiles, DefaultCharacterSoundsLookDifferent)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    const char* const names[7] = {"greeting", "edge", "pause", "death", "jumplo", "jumpmed", "jumphi"};
    std::vector<std::vector<double>> pictures;
    for (const char* name : names) {
        // load_wav keeps only the first channel of each sound.
        Sound s = load_wav(CHARACTER_DIR + "/" + name + ".wav");
        ASSERT_FALSE(s.samples.empty()) << name;
        EXPECT_LT(peak_db(s.samples), -1.0) << name;
        pictures.push_back(coarse_spectrogram(s));
    }
    // Compares each of the 21 pairs of the seven sounds once.
    for (size_t a = 0; a < 7; a++)
        for (size_t b = a + 1; b < 7; b++) {
            double diff = 0;
            int cells = 0;
            // Cells where both sounds sit at the -70 floor are skipped, so the silence after short
            // sounds does not shrink the mean. If every cell is skipped, the mean is 0 and the
            // check fails.
            for (size_t k = 0; k < pictures[a].size(); k++)
                if (pictures[a][k] > -70 || pictures[b][k] > -70)
                    diff += std::fabs(pictures[a][k] - pictures[b][k]), cells++;
            EXPECT_GE(diff / std::max(cells, 1), 8.0)
                << names[a] << " and " << names[b] << " differ by " << diff / std::max(cells, 1) << " dB a cell";
        }
}

} // namespace
