#include "character.h"

#include "paint.h"
#include "palette.h"
#include "sounds.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int FUR_DARK = pal::CHAR + 0, FUR = pal::CHAR + 2, FUR_LIGHT = pal::CHAR + 4;
constexpr int BELLY = pal::CHAR + 5, NOSE = pal::CHAR + 7, EYE = pal::CHAR + 9;
constexpr int BOOT = pal::CHAR + 11, SCARF = pal::CHAR + 13, SCARF_LIGHT = pal::CHAR + 14;

// One pose: limb angles in degrees from straight down (positive swings forward, to the right),
// how far the body is lifted and leant, and the face.
struct Pose {
  int w, h;          // frame size; feet on the last row
  double leg_a, leg_b;
  double arm_a, arm_b;
  int lift;          // pixels the body sits above standing height (legs tucked)
  int lean;          // forward shift of the head in pixels
  int eyes;          // 0 open, 1 closed, 2 wide
  int look;          // pupil shift: -1 back, 0 ahead, 1 forward, 2 up, 3 down
  bool curled;       // spinning ball
};

// Frames 0..14: stand, run 1-4, rising, air, falling, air straight, idle 1-2, low, spin, balance 1-2.
const Pose POSES[15] = {
  {32, 51, 8, -8, 10, -10, 0, 0, 0, 1, false},
  {32, 51, 40, -30, -35, 35, 1, 2, 0, 1, false},
  {32, 51, 15, -5, -10, 10, 0, 2, 0, 1, false},
  {32, 51, -30, 40, 35, -35, 1, 2, 0, 1, false},
  {32, 51, -5, 15, 10, -10, 0, 2, 0, 1, false},
  {32, 51, 30, -10, 150, 160, 4, 1, 0, 2, false},
  {32, 51, 35, -25, 100, 70, 3, 1, 0, 1, false},
  {32, 51, 20, -20, 170, -170, 0, 0, 2, 2, false},
  {32, 51, 10, -10, 120, -120, 2, 0, 0, 0, false},
  {32, 51, 8, -8, 10, -10, 0, 0, 1, 0, false},
  {32, 51, 8, -8, 150, -20, 0, 0, 0, 2, false},
  {32, 51, 8, -8, 40, 30, 0, -1, 2, 3, false},
  {40, 40, 0, 0, 0, 0, 0, 0, 1, 0, true},
  {37, 50, 25, -5, 120, 60, 0, 5, 2, 3, false},
  {37, 50, 25, -5, 60, 120, 0, 5, 2, 3, false},
};

int rx(double x) { return static_cast<int>(std::lround(x)); }

void limb(BITMAP* b, int x, int y, double deg, int len, int width, int colour, int end_colour)
{
  double a = deg * M_PI / 180.0;
  int ex = x + rx(std::sin(a) * len), ey = y + rx(std::cos(a) * len);
  for (int t = -width / 2; t <= width / 2; t++) line(b, x + t, y, ex + t, ey, colour);
  circlefill(b, ex, ey, width / 2 + 1, end_colour);
}

// A limb in front of the body gets an ink rim so it reads against the fur.
void near_limb(BITMAP* b, int x, int y, double deg, int len, int width, int colour, int end_colour)
{
  limb(b, x, y, deg, len, width + 2, pal::INK, pal::INK);
  limb(b, x, y, deg, len, width, colour, end_colour);
}

void face(BITMAP* b, int hx, int hy, const Pose& p)
{
  // Ears, head, snout, eye.
  int ear[6] = {hx - 9, hy - 3, hx - 6, hy - 12, hx - 1, hy - 6};
  polygon(b, 3, ear, FUR_DARK);
  circlefill(b, hx, hy, 9, FUR);
  circlefill(b, hx - 2, hy - 3, 4, FUR_LIGHT);
  ellipsefill(b, hx + 7, hy + 3, 5, 3, BELLY);
  circlefill(b, hx + 11, hy + 2, 2, NOSE);
  int ex = hx + 3, ey = hy - 2;
  if (p.eyes == 1) {
    hline(b, ex - 2, ey, ex + 2, pal::INK);
    return;
  }
  int r = p.eyes == 2 ? 4 : 3;
  circlefill(b, ex, ey, r, pal::WHITE);
  static const int LOOK[4][2] = {{-1, 0}, {1, 0}, {0, -2}, {0, 2}};
  int lx = p.look >= 0 && p.look < 4 ? LOOK[p.look][0] : 1, ly = p.look >= 0 && p.look < 4 ? LOOK[p.look][1] : 0;
  circlefill(b, ex + lx, ey + ly, r - 2, EYE);
  putpixel(b, ex + lx - 1, ey + ly - 1, pal::WHITE);
}

void draw_ball(BITMAP* b)
{
  circlefill(b, 20, 20, 16, FUR);
  arc(b, 20, 20, itofix(10), itofix(120), 11, FUR_DARK);
  ellipsefill(b, 24, 24, 7, 5, BELLY);
  circlefill(b, 14, 12, 3, pal::WHITE);
  circlefill(b, 15, 12, 1, EYE);
  rectfill(b, 26, 9, 32, 12, SCARF);
  circlefill(b, 10, 30, 4, BOOT);
  circlefill(b, 30, 30, 4, BOOT);
}

void draw_gorvin(BITMAP* b, const Pose& p)
{
  if (p.curled) return draw_ball(b);
  int cx = p.w / 2 - 2, hip = p.h - 14 - p.lift;
  limb(b, cx - 2, hip, p.leg_b, 11, 5, FUR_DARK, BOOT);      // far leg
  limb(b, cx - 1, hip - 12, -p.arm_b, 9, 3, FUR_DARK, FUR_DARK); // far arm
  ellipsefill(b, cx, hip - 9, 9, 12, FUR);                    // body
  ellipsefill(b, cx + 3, hip - 7, 5, 8, BELLY);
  near_limb(b, cx + 1, hip, p.leg_a, 11, 5, FUR, BOOT);      // near leg
  int hx = cx + 2 + p.lean, hy = hip - 25;
  face(b, hx, hy, p);
  rectfill(b, cx - 6 + p.lean / 2, hy + 8, cx + 7 + p.lean / 2, hy + 11, SCARF); // scarf
  int tail[6] = {cx - 5 + p.lean / 2, hy + 9, cx - 12, hy + 12 + (p.lift ? -4 : 3), cx - 10, hy + 16};
  polygon(b, 3, tail, SCARF_LIGHT);
  near_limb(b, cx + 2, hip - 13, -p.arm_a, 11, 3, FUR_LIGHT, FUR_LIGHT); // near arm
}

} // namespace

BITMAP* character_frame(int k)
{
  const Pose& p = POSES[k];
  BITMAP* b = paint_new(p.w, p.h);
  draw_gorvin(b, p);
  paint_outline(b, pal::INK);
  // The sheet rules want no 255 on a frame's top row or left column; 0 there is transparent.
  return b;
}

namespace {

// Frames side by side on index 255, one 255 column between them and a margin to the last row and column.
BITMAP* sheet()
{
  int w = 2, h = 0;
  std::vector<BITMAP*> frames;
  for (int k = 0; k < 15; k++) {
    frames.push_back(character_frame(k));
    w += frames.back()->w + 1;
    if (frames.back()->h > h) h = frames.back()->h;
  }
  BITMAP* s = paint_new(w, h + 3, pal::SHEET_BG);
  int x = 1;
  for (BITMAP* f : frames) {
    blit(f, s, 0, 0, x, 1 + h - f->h, f->w, f->h);
    x += f->w + 1;
    destroy_bitmap(f);
  }
  return s;
}

const char* const DEFINITION =
  "Gorvin the Trekkel, the tower's own climber.\n"
  "[frames] gorvin.pcx\n"
  "[greeting] greeting.wav\n"
  "[edge] edge.wav\n"
  "[pause] pause.wav\n"
  "[death] death.wav\n"
  "[jumplo] jumplo.wav\n"
  "[jumpmed] jumpmed.wav\n"
  "[jumphi] jumphi.wav\n";

} // namespace

bool character_write_frames(const std::string& folder)
{
  BITMAP* s = sheet();
  bool ok = paint_save(s, folder + "/gorvin.pcx");
  destroy_bitmap(s);
  FILE* f = std::fopen((folder + "/" + CHARACTER_NAME + ".txt").c_str(), "w");
  if (!f) return false;
  std::fputs(DEFINITION, f);
  return std::fclose(f) == 0 && ok;
}

bool character_write_sounds(const std::string& folder, const std::string& work_dir)
{
  return sounds_character(folder, work_dir);
}
