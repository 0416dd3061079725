/*
 * Draws the default character's fifteen frames from the shared poses and writes them, with the
 * character's definition text, into its folder. character_frame takes a pose from figure_pose,
 * paints the figure back to front on a fresh bitmap and outlines it in ink. sheet lays all the
 * frames on one background bitmap for saving. The definition names the sheet file that
 * character_write_frames saves, so the two names must stay in step.
 */
#include "character.h"

#include "figure.h"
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
    // Closed eyes (1) are one ink stroke with no white or pupil. Wide eyes (2) get a white of
    // radius 4 instead of 3, and the pupil is always two smaller than the white.
    if (p.eyes == 1) {
        hline(b, ex - 2, ey, ex + 2, pal::INK);
        return;
    }
    int r = p.eyes == 2 ? 4 : 3;
    circlefill(b, ex, ey, r, pal::WHITE);
    int lx, ly;
    figure_look(p, &lx, &ly);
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
    if (p.curled)
        return draw_ball(b);
    // cx sits two left of centre, and hip rises with lift: a standing 32x51 frame gives cx 14 and
    // hip 37, a straight leg ending at row 48, and the head centre at row 12.
    int cx = p.w / 2 - 2, hip = p.h - 14 - p.lift;
    // Parts are drawn far to near, so each later part covers the earlier ones.
    figure_limb(b, cx - 2, hip, p.leg_b, 11, 5, FUR_DARK, BOOT);          // far leg
    // Arm angles are negated, so a positive arm angle swings the arm backward, the opposite way to
    // a leg.
    figure_limb(b, cx - 1, hip - 12, -p.arm_b, 9, 3, FUR_DARK, FUR_DARK); // far arm
    ellipsefill(b, cx, hip - 9, 9, 12, FUR);                              // body
    ellipsefill(b, cx + 3, hip - 7, 5, 8, BELLY);
    figure_near_limb(b, cx + 1, hip, p.leg_a, 11, 5, FUR, BOOT, pal::INK); // near leg
    int hx = cx + 2 + p.lean, hy = hip - 25;
    face(b, hx, hy, p);
    rectfill(b, cx - 6 + p.lean / 2, hy + 8, cx + 7 + p.lean / 2, hy + 11, SCARF); // scarf
    int tail[6] = {cx - 5 + p.lean / 2, hy + 9, cx - 12, hy + 12 + (p.lift ? -4 : 3), cx - 10, hy + 16};
    polygon(b, 3, tail, SCARF_LIGHT);
    figure_near_limb(b, cx + 2, hip - 13, -p.arm_a, 11, 3, FUR_LIGHT, FUR_LIGHT, pal::INK); // near arm
}

} // namespace

BITMAP* character_frame(int k)
{
    const Pose& p = figure_pose(k);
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
    // Width starts at 2 for the leading 255 column and the trailing margin, and each frame adds
    // its width plus one separator. Frames are bottom-aligned on row h, which leaves two margin
    // rows below.
    int w = 2, h = 0;
    std::vector<BITMAP*> frames;
    for (int k = 0; k < 15; k++) {
        frames.push_back(character_frame(k));
        w += frames.back()->w + 1;
        if (frames.back()->h > h)
            h = frames.back()->h;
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

const char* const DEFINITION = "Gorvin the Trekkel, the tower's own climber.\n"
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
    // The definition is still written if the sheet fails to save; either failure makes the result
    // false.
    bool ok = paint_save(s, folder + "/gorvin.pcx");
    destroy_bitmap(s);
    FILE* f = std::fopen((folder + "/" + CHARACTER_NAME + ".txt").c_str(), "w");
    if (!f)
        return false;
    std::fputs(DEFINITION, f);
    return std::fclose(f) == 0 && ok;
}

bool character_write_sounds(const std::string& folder, const std::string& work_dir)
{
    return sounds_character(folder, work_dir);
}
