// The game's own data set as the game loads it: both datafiles, the palette rules, Gorvin's folder and Pimsa's datafile.
#include "build_config.h"

#include <allegro.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string GAME_DIR = KRESTAL_GAME_DIR;
const std::string CHARACTER_DIR = GAME_DIR + "/characters/gorvin_the_trekkel";

DATAFILE* load_game_datafile(const std::string& name, const char* password)
{
  packfile_password(password);
  DATAFILE* d = load_datafile((GAME_DIR + "/data/" + name).c_str());
  packfile_password(nullptr);
  return d;
}

int object_count(const DATAFILE* d)
{
  int n = 0;
  while (d[n].type != DAT_END) n++;
  return n;
}

BITMAP* bmp(DATAFILE* d, int i) { return static_cast<BITMAP*>(d[i].dat); }

// The colour indices a picture or a line of text uses.
void collect_indices(BITMAP* b, std::set<int>& used)
{
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) used.insert(b->line[y][x]);
}

// Sheet frames as the character loader cuts them: corners column by column, width along the top row
// and height down the left column, each stopping at index 255 and never taking the last column or row.
struct Frame { int x, y, w, h; };

std::vector<Frame> cut_sheet(BITMAP* s, int count)
{
  std::vector<Frame> frames;
  int x = 0, y = 0;
  for (int k = 0; k < count; k++) {
    while (x < s->w && getpixel(s, x, y) == 255)
      if (++y >= s->h) y = 0, x++;
    if (x >= s->w) break;
    Frame f{x, y, 0, 0};
    while (x + f.w < s->w - 1 && getpixel(s, x + f.w, y) != 255) f.w++;
    while (y + f.h < s->h - 1 && getpixel(s, x, y + f.h) != 255) f.h++;
    if (f.w == 0 || f.h == 0) break;
    frames.push_back(f);
    x += f.w;
    y = 0;
  }
  return frames;
}

struct MemoryOgg { const unsigned char* data; size_t size; size_t pos; };

size_t ogg_read(void* out, size_t size, size_t n, void* src)
{
  auto* m = static_cast<MemoryOgg*>(src);
  size_t bytes = std::min(size * n, m->size - m->pos);
  std::memcpy(out, m->data + m->pos, bytes);
  m->pos += bytes;
  return size ? bytes / size : 0;
}

// Decodes the whole Ogg file held in memory; returns its length in sample frames, -1 if it does not open.
long decode_ogg(const void* data, long size, long* rate)
{
  MemoryOgg m{static_cast<const unsigned char*>(data), static_cast<size_t>(size), 0};
  ov_callbacks cb{ogg_read, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return -1;
  *rate = ov_info(&vf, -1)->rate;
  int channels = ov_info(&vf, -1)->channels, section = 0;
  long frames = 0;
  char buf[4096];
  for (long got; (got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;) frames += got / (2 * channels);
  ov_clear(&vf);
  return frames;
}

class DataSet : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_conversion(COLORCONV_NONE);
  }
  void SetUp() override
  {
    data = load_game_datafile("data.dat", KRESTAL_DATAFILE_PASSWORD_PLAIN);
    ASSERT_NE(data, nullptr) << "data/data.dat does not load with the build's password";
  }
  void TearDown() override
  {
    if (data) unload_datafile(data);
  }
  DATAFILE* data = nullptr;
};

TEST_F(DataSet, DataDatHoldsEveryObjectOfItsKind)
{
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
  struct Case { int index; int min_w, max_w, min_h, max_h; const char* why; };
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
  for (int set = 0; set < 11; set++) {
    BITMAP* left = bmp(data, 10 + 3 * set);
    BITMAP* middle = bmp(data, 11 + 3 * set);
    BITMAP* right = bmp(data, 12 + 3 * set);
    EXPECT_EQ(middle->w, 16) << "platform middle of set " << set << " is one column";
    EXPECT_EQ(left->w, 21) << "left end of set " << set << " covers its column and 5 pixels";
    EXPECT_EQ(right->w, 21) << "right end of set " << set;
    EXPECT_TRUE(left->h == middle->h && right->h == middle->h) << "set " << set;
  }
  for (int level = 0; level < 10; level++) EXPECT_LE(bmp(data, 58 + level)->w, 640) << "praise " << level;
}

TEST_F(DataSet, FontsCarryTheGlyphsTheGameReliesOn)
{
  FONT* menu = static_cast<FONT*>(data[43].dat);
  FONT* title = static_cast<FONT*>(data[44].dat);
  FONT* small = static_cast<FONT*>(data[45].dat);
  EXPECT_TRUE(is_color_font(menu));
  EXPECT_TRUE(is_color_font(title));
  EXPECT_TRUE(is_mono_font(small)) << "font 45 is drawn in the caller's colours";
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
      for (int x = 0; x < 64; x++) pixels.push_back(b->line[y][x]);
    destroy_bitmap(b);
    return pixels;
  };
  const std::vector<int> blank(64 * 64, 0);
  struct Pair { FONT* font; const char* a; const char* b; const char* what; };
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
  RGB* pal = static_cast<RGB*>(data[0].dat);
  EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0) << "entry 0 is black";
  std::set<int> brick;
  collect_indices(bmp(data, 1), brick);
  EXPECT_GE(*brick.begin(), 16);
  EXPECT_LE(*brick.rbegin(), 31) << "the brick uses only the background shades";
  for (int i = 17; i < 32; i++)
    EXPECT_LT(pal[i].r + pal[i].g + pal[i].b, pal[i - 1].r + pal[i - 1].g + pal[i - 1].b)
        << "background shades form a ramp at " << i;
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
  PALETTE sheet_pal;
  BITMAP* sheet = load_bitmap((CHARACTER_DIR + "/gorvin.pcx").c_str(), sheet_pal);
  ASSERT_NE(sheet, nullptr);
  destroy_bitmap(sheet);
  std::set<int> used = {1, 3, 5, 8, 10, 15, 30, 41, 105};
  for (int i = 1; i < 99; i++)
    if (data[i].type == DAT_BITMAP) collect_indices(bmp(data, i), used);
  BITMAP* text = create_bitmap_ex(8, 2000, 50);
  for (int f = 43; f <= 44; f++) {
    clear_to_color(text, 0);
    std::string all;
    for (int c = 0x20; c <= 0x7E; c++) all += static_cast<char>(c);
    textout_ex(text, static_cast<FONT*>(data[f].dat), (all + "\xC2\xA4").c_str(), 0, 0, -1, -1);
    collect_indices(text, used);
  }
  destroy_bitmap(text);
  RGB* pal = static_cast<RGB*>(data[0].dat);
  for (int i : used) {
    if (i == 0) continue; // forced to black on loading either palette
    EXPECT_TRUE(pal[i].r == sheet_pal[i].r && pal[i].g == sheet_pal[i].g && pal[i].b == sheet_pal[i].b)
        << "entry " << i;
  }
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
  std::getline(def, second);
  EXPECT_EQ(second, "[datafile] pimsa.dat");
  DATAFILE* d = load_datafile((dir + "/pimsa.dat").c_str());
  ASSERT_NE(d, nullptr) << "a character datafile loads without a password";
  ASSERT_EQ(object_count(d), 25);
  ASSERT_EQ(d[0].type, DAT_PALETTE);
  RGB* mine = static_cast<RGB*>(d[0].dat);
  RGB* game = static_cast<RGB*>(data[0].dat);
  for (int i = 1; i < 240; i++)
    EXPECT_TRUE(mine[i].r == game[i].r && mine[i].g == game[i].g && mine[i].b == game[i].b) << "entry " << i;
  for (int k = 0; k < 15; k++) {
    ASSERT_EQ(d[k + 1].type, DAT_BITMAP) << "frame " << k;
    BITMAP* f = bmp(d, k + 1);
    EXPECT_EQ(bitmap_color_depth(f), 8);
    EXPECT_EQ(f->h, k == 12 ? 40 : k >= 13 ? 50 : 51) << "frame " << k;
    EXPECT_EQ(f->w, k == 12 ? 40 : k >= 13 ? 37 : 32) << "frame " << k;
  }
  for (int i = 16; i <= 23; i++) {
    long rate = 22050, frames = 0;
    if (d[i].type == DAT_SAMPLE) {
      frames = static_cast<SAMPLE*>(d[i].dat)->len;
    } else {
      ASSERT_EQ(d[i].type, DAT_DATA) << "object " << i;
      frames = decode_ogg(d[i].dat, d[i].size, &rate);
    }
    EXPECT_GT(frames, rate / 20) << "object " << i;
    EXPECT_LE(frames, (i == 23 ? 16 : 4) * rate) << "object " << i;
    if (i == 23) {
      EXPECT_GE(frames, 5 * rate) << "the music is long enough to loop";
    }
  }
  unload_datafile(d);
}

TEST(DataSetFiles, DatafilesRefuseToLoadWithoutThePassword)
{
  install_allegro(SYSTEM_NONE, &errno, atexit);
  for (const char* name : {"data.dat", "sfx13.dat"}) {
    DATAFILE* d = load_game_datafile(name, nullptr);
    EXPECT_EQ(d, nullptr) << name;
    if (d) unload_datafile(d);
  }
}

TEST(DataSetFiles, EverySoundOfTheBankDecodes)
{
  install_allegro(SYSTEM_NONE, &errno, atexit);
  DATAFILE* sfx = load_game_datafile("sfx13.dat", KRESTAL_DATAFILE_PASSWORD_PLAIN);
  ASSERT_NE(sfx, nullptr);
  ASSERT_EQ(object_count(sfx), 22);
  for (int i = 0; i < 22; i++) {
    long rate = 0;
    long frames = decode_ogg(sfx[i].dat, sfx[i].size, &rate);
    EXPECT_GT(frames, rate / 20) << "sound " << i << " decodes to something audible";
    if (i == 2 || i == 3) {  // the two music loops
      EXPECT_GE(frames, 8 * rate) << "music " << i;
      EXPECT_LE(frames, 16 * rate) << "music " << i;
    } else {
      EXPECT_LE(frames, 4 * rate) << "sound " << i << " is a short cue";
    }
  }
  unload_datafile(sfx);
}

TEST(DataSetFiles, DefaultCharacterFolderFollowsTheSheetRules)
{
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_conversion(COLORCONV_NONE);
  std::ifstream def(CHARACTER_DIR + "/gorvin_the_trekkel.txt");
  ASSERT_TRUE(def.good());
  std::set<std::string> keys;
  for (std::string line; std::getline(def, line);) {
    size_t close = line.find(']');
    if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
    std::string key = line.substr(0, close + 1), value = line.substr(line.find_first_not_of(" \t", close + 1));
    keys.insert(key);
    std::string path = CHARACTER_DIR + "/" + value;
    EXPECT_TRUE(exists(path.c_str())) << key << " names a missing file";
    if (key != "[frames]") {
      SAMPLE* s = load_sample(path.c_str());
      EXPECT_NE(s, nullptr) << key;
      if (s) destroy_sample(s);
    }
  }
  EXPECT_EQ(keys, (std::set<std::string>{"[frames]", "[greeting]", "[edge]", "[pause]", "[death]",
                                          "[jumplo]", "[jumpmed]", "[jumphi]"}));
  PALETTE pal;
  BITMAP* sheet = load_bitmap((CHARACTER_DIR + "/gorvin.pcx").c_str(), pal);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(bitmap_color_depth(sheet), 8);
  std::vector<Frame> frames = cut_sheet(sheet, 16);
  ASSERT_EQ(frames.size(), 15u) << "exactly 15 frames";
  for (int k = 0; k < 15; k++) {
    const Frame& f = frames[k];
    bool feet = false;
    for (int x = 0; x < f.w; x++) feet |= getpixel(sheet, f.x + x, f.y + f.h - 1) != 0;
    if (k == 12) continue; // the spinning ball is drawn rotated about its centre
    // Frames are drawn 51 rows above the feet line, the balancing ones 50 and centred when mirrored;
    // on the ground (not frames 5..8, in the air) the feet touch the last row.
    EXPECT_EQ(f.h, k >= 13 ? 50 : 51) << "frame " << k;
    if (k < 5 || k > 8) {
      EXPECT_TRUE(feet) << "frame " << k << " has its feet on its last row";
    }
    if (k >= 13) {
      EXPECT_EQ(f.w, 37) << "frame " << k;
    } else {
      EXPECT_TRUE(f.w >= 28 && f.w <= 40) << "frame " << k;
    }
  }
  destroy_bitmap(sheet);
}

} // namespace
