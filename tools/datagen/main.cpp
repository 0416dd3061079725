// Generates the game's data set: data/data.dat, data/sfx13.dat, the default character and Pimsa, and its icons.
// Usage: krestal_datagen graphics|sounds|hopkin GAME_DIR WORK_DIR DAT_TOOL PASSWORD
//        krestal_datagen icons ICON_DIR WINDOW_ICON_HEADER
#include "character.h"
#include "fonts.h"
#include "glyphs.h"
#include "hopkin.h"
#include "icon.h"
#include "pack.h"
#include "paint.h"
#include "pictures.h"
#include "sounds.h"

#include <allegro.h>

#include "platform/gamedata_layout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Objects are numbered 0..OBJECT_COUNT-1 and added to the datafile in that order; the font objects
// occupy FONT_FIRST..FONT_LAST.
constexpr int OBJECT_COUNT = gd::OBJECT_COUNT;
constexpr int FONT_FIRST = gd::FONT_MENU, FONT_LAST = gd::FONT_SMALL;

struct Args {
    std::string mode, game_dir, work_dir, dat_tool, password;
};

// The index is zero-padded to two digits, so index 7 gives "/gd07_" followed by the picture's name
// and ".pcx"; snprintf cuts the name to fit the 96-byte buffer.
std::string object_file(const std::string& dir, int index)
{
    char name[96];
    std::snprintf(name, sizeof name, "/gd%02d_%s.pcx", index, pictures_name(index));
    return dir + name;
}

// Object 0 is grabbed from any picture's palette; fonts come from their import scripts.
bool write_objects(const std::string& dir, std::vector<PackItem>& items)
{
    if (!fonts_write(dir))
        return false;
    // Items are appended in index order, so neighbours of the same type are grouped by
    // pack_datafile into one tool run.
    for (int i = 0; i < OBJECT_COUNT; i++) {
        if (i >= FONT_FIRST && i <= FONT_LAST) {
            items.push_back({dir + "/font" + std::to_string(i) + ".txt", "FONT"});
            continue;
        }
        // A 1x1 bitmap is enough for object 0, which is added as type PAL.
        BITMAP* b = i == 0 ? paint_new(1, 1) : pictures_make(i);
        std::string file = object_file(dir, i);
        // The bitmap is freed whether or not saving worked; the first failure stops the loop with
        // `items` only partly filled.
        bool ok = b && paint_save(b, file);
        if (b)
            destroy_bitmap(b);
        if (!ok)
            return false;
        items.push_back({file, i == 0 ? "PAL" : "BMP"});
    }
    return true;
}

bool graphics(const Args& a)
{
    std::string folder = a.game_dir + "/characters/" + CHARACTER_NAME;
    pack_make_dir(a.game_dir + "/characters");
    pack_make_dir(folder);
    std::vector<PackItem> items;
    if (!glyphs_init())
        return false;
    // The && chain stops at the first failure: data.dat is not packed if any object failed, and
    // the frames are not written if packing failed.
    bool ok = write_objects(a.work_dir, items) &&
              pack_datafile(a.dat_tool, a.game_dir + "/data/data.dat", items, a.password) &&
              character_write_frames(folder);
    // glyphs_done runs whether or not the chain succeeded, pairing with the glyphs_init above.
    glyphs_done();
    return ok;
}

bool sounds(const Args& a)
{
    std::string folder = a.game_dir + "/characters/" + CHARACTER_NAME;
    pack_make_dir(a.game_dir + "/characters");
    pack_make_dir(folder);
    // The character's sounds are written only if the bank was built.
    return sounds_bank(a.game_dir + "/data/sfx13.dat", a.work_dir, a.dat_tool, a.password) &&
           sounds_character(folder, a.work_dir);
}

// The second character: one datafile with its frames, palette, sounds and music.
bool hopkin(const Args& a)
{
    std::string folder = a.game_dir + "/characters/" + HOPKIN_NAME;
    // Unlike the other modes, only the character folder itself is created here; pack_make_dir also
    // creates its parents.
    pack_make_dir(folder);
    return hopkin_write(folder, a.work_dir, a.dat_tool);
}

} // namespace

int main(int argc, char** argv)
{
    // "icons" takes three arguments; every other mode takes five, and its name is checked only
    // after Allegro is up.
    bool icons = argc == 4 && std::strcmp(argv[1], "icons") == 0;
    if (argc != 6 && !icons) {
        std::fprintf(stderr,
                     "usage: %s graphics|sounds|hopkin GAME_DIR WORK_DIR DAT_TOOL PASSWORD\n"
                     "       %s icons ICON_DIR WINDOW_ICON_HEADER\n",
                     argv[0], argv[0]);
        return 2;
    }
    // SYSTEM_NONE starts Allegro without a display, which is enough for the bitmap and packfile
    // calls.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    if (icons) {
        bool ok = icon_write(argv[2], argv[3]);
        if (!ok)
            std::fprintf(stderr, "datagen: icons failed\n");
        return ok ? 0 : 1;
    }
    // The fields take argv in the order mode, game dir, work dir, tool, password.
    Args a{argv[1], argv[2], argv[3], argv[4], argv[5]};
    pack_make_dir(a.game_dir);
    pack_make_dir(a.game_dir + "/data");
    pack_make_dir(a.work_dir);
    // An unknown mode counts as a failure, so it exits with 1 rather than the usage code 2.
    bool ok = a.mode == "graphics" ? graphics(a)
              : a.mode == "sounds" ? sounds(a)
              : a.mode == "hopkin" ? hopkin(a)
                                   : false;
    if (!ok)
        std::fprintf(stderr, "datagen: %s failed\n", a.mode.c_str());
    return ok ? 0 : 1;
}
// Allegro's macro that wraps main on platforms that need it.
END_OF_MAIN()
