#include "hopkin.h"

#include "figure.h"
#include "hopkin_sounds.h"
#include "pack.h"
#include "paint.h"
#include "palette.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int SKIN_DARK = pal::CHAR + 0, SKIN = pal::CHAR + 2, SKIN_LIGHT = pal::CHAR + 4;
constexpr int BELLY = pal::CHAR + 5, MOUTH = pal::CHAR + 7, TONGUE = pal::CHAR + 8, EYE = pal::CHAR + 9;
constexpr int FEET = pal::CHAR + 11, CAP = pal::CHAR + 13, CAP_LIGHT = pal::CHAR + 14;

// Pimsa: green skin dark to light, a pale belly, mouth and tongue, amber eyes, orange feet, a blue cap.
const unsigned char COLOURS[15][3] = {
    {8, 24, 8},   {14, 34, 10}, {22, 46, 14}, {34, 55, 20}, {46, 62, 30}, {56, 58, 36}, {62, 62, 48}, {40, 8, 12},
    {62, 28, 34}, {50, 36, 4},  {63, 52, 18}, {58, 28, 6},  {63, 42, 16}, {10, 16, 48}, {26, 38, 62},
};

void eye(BITMAP* b, int x, int y, const Pose& p)
{
    circlefill(b, x, y, 4, SKIN);
    if (p.eyes == 1) {
        hline(b, x - 2, y, x + 2, pal::INK);
        return;
    }
    circlefill(b, x, y, p.eyes == 2 ? 4 : 3, pal::WHITE);
    int lx, ly;
    figure_look(p, &lx, &ly);
    circlefill(b, x + lx, y + ly, 1, EYE);
    putpixel(b, x + lx, y + ly, pal::INK);
}

// A wide head with a cap between two eyes on top, and a long mouth that opens when surprised.
void head(BITMAP* b, int hx, int hy, const Pose& p)
{
    ellipsefill(b, hx, hy, 11, 7, SKIN);
    ellipsefill(b, hx - 3, hy - 3, 5, 2, SKIN_LIGHT);
    if (p.eyes == 2) {
        ellipsefill(b, hx + 5, hy + 3, 4, 2, MOUTH);
        hline(b, hx + 3, hy + 4, hx + 7, TONGUE);
    } else {
        hline(b, hx - 2, hy + 3, hx + 10, MOUTH);
    }
    ellipsefill(b, hx - 4, hy - 6, 6, 3, CAP);
    hline(b, hx - 9, hy - 5, hx + 1, CAP_LIGHT);
    eye(b, hx + 1, hy - 7, p);
    eye(b, hx + 8, hy - 6, p);
}

void ball(BITMAP* b)
{
    circlefill(b, 20, 20, 16, SKIN);
    arc(b, 20, 20, itofix(10), itofix(120), 11, SKIN_DARK);
    ellipsefill(b, 24, 25, 8, 5, BELLY);
    ellipsefill(b, 13, 9, 6, 3, CAP);
    circlefill(b, 21, 11, 3, pal::WHITE);
    circlefill(b, 22, 11, 1, EYE);
    circlefill(b, 9, 31, 4, FEET);
    circlefill(b, 31, 31, 4, FEET);
}

void pimsa(BITMAP* b, const Pose& p)
{
    if (p.curled)
        return ball(b);
    int cx = p.w / 2 - 2, hip = p.h - 14 - p.lift;
    figure_limb(b, cx - 3, hip, p.leg_b, 11, 5, SKIN_DARK, FEET);           // far leg
    figure_limb(b, cx - 1, hip - 12, -p.arm_b, 8, 3, SKIN_DARK, SKIN_DARK); // far arm
    ellipsefill(b, cx, hip - 8, 10, 11, SKIN);                              // body
    ellipsefill(b, cx + 3, hip - 6, 6, 8, BELLY);
    figure_near_limb(b, cx + 1, hip, p.leg_a, 11, 5, SKIN, FEET, pal::INK); // near leg
    head(b, cx + 3 + p.lean, hip - 21, p);
    figure_near_limb(b, cx + 2, hip - 12, -p.arm_a, 9, 3, SKIN_LIGHT, SKIN_LIGHT, pal::INK); // near arm
}

// Frames as PCX files in the character's palette, after the palette object (grabbed from a picture
// of its own: objects are named after their files, and a second object of one name replaces the first).
bool write_frames(const std::string& work_dir, std::vector<PackItem>& items)
{
    PALETTE p;
    palette_build_for(p, COLOURS);
    BITMAP* swatch = paint_new(1, 1);
    std::string palette_file = work_dir + "/pimsa_palette.pcx";
    bool saved = save_pcx(palette_file.c_str(), swatch, p) == 0;
    destroy_bitmap(swatch);
    if (!saved)
        return false;
    items.push_back({palette_file, "PAL"});
    for (int k = 0; k < FIGURE_FRAMES; k++) {
        const Pose& pose = figure_pose(k);
        BITMAP* b = paint_new(pose.w, pose.h);
        pimsa(b, pose);
        paint_outline(b, pal::INK);
        char name[64];
        std::snprintf(name, sizeof name, "/pimsa_frame%02d.pcx", k);
        bool ok = save_pcx((work_dir + name).c_str(), b, p) == 0;
        destroy_bitmap(b);
        if (!ok)
            return false;
        items.push_back({work_dir + name, "BMP"});
    }
    return true;
}

const char* const DEFINITION = "Pimsa the Hopkin, who hops where others climb.\n"
                               "[datafile] pimsa.dat\n";

// The last object of a character datafile is never taken as a sound, so a note follows the music.
const char* const NOTE = "Pimsa the Hopkin: frames, voice and music made by the Krestal data-set generator.\n";

bool write_text(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fputs(text, f);
    return std::fclose(f) == 0;
}

} // namespace

bool hopkin_write(const std::string& folder, const std::string& work_dir, const std::string& dat_tool)
{
    std::vector<PackItem> items;
    std::string note = work_dir + "/pimsa_note.txt";
    if (!write_frames(work_dir, items) || !hopkin_sounds(work_dir, items) || !write_text(note, NOTE))
        return false;
    items.push_back({note, "DATA"});
    // Character datafiles are read without a password.
    return pack_datafile(dat_tool, folder + "/pimsa.dat", items, "") &&
           write_text(folder + "/" + HOPKIN_NAME + ".txt", DEFINITION);
}
