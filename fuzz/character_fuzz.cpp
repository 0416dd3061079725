// A character folder as a player might hand it over: a definition file and one more file, which the
// definition may name as a frame sheet or as a character datafile. The preview and the frames are
// loaded the way the catalogue and a game load them; whatever is accepted must be a usable character.
//
// Input: byte 0 picks the sheet's extension (pcx, bmp, tga, lbm by its value modulo 4), bytes 1-2
// give the definition's length (little-endian, cut to what follows), then the definition, then the
// file, stored both as characters/fz/sheet.<extension> and as characters/fz/frames.dat.
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "content/character.h"
#include "scratch.h"

namespace {

const char* const NAME = "fz";
const char* const EXTENSIONS[] = {"pcx", "bmp", "tga", "lbm"};

void quiet_alert(const char*, const char*) {}

bool usable_frame(BITMAP* b)
{
    return b && bitmap_color_depth(b) == 8 && b->w >= 1 && b->w <= CHARACTER_SHEET_MAX && b->h >= 1 &&
           b->h <= CHARACTER_SHEET_MAX;
}

void write_folder(const uint8_t* data, size_t size)
{
    static bool made = false;
    if (!made) {
        mkdir("characters", 0755);
        mkdir("characters/fz", 0755);
        made = true;
    }
    const char* extension = EXTENSIONS[size ? data[0] % 4 : 0];
    const size_t head = size < 3 ? size : 3;
    size_t text = size >= 3 ? size_t(data[1]) | size_t(data[2]) << 8 : 0;
    if (text > size - head)
        text = size - head;
    fuzz::write_file("characters/fz/fz.txt", data + head, text);
    const std::string sheet = std::string("characters/fz/sheet.") + extension;
    for (const char* ext : EXTENSIONS)
        std::remove((std::string("characters/fz/sheet.") + ext).c_str());
    fuzz::write_file(sheet.c_str(), data + head + text, size - head - text);
    fuzz::write_file("characters/fz/frames.dat", data + head + text, size - head - text);
}

void load_preview()
{
    int from_datafile = -1;
    PALETTE palette;
    BITMAP* preview = character_load_preview(NAME, &from_datafile, palette);
    if (!preview)
        return;
    fuzz::expect(usable_frame(preview), "an unusable preview was accepted");
    fuzz::expect(from_datafile == 0 || from_datafile == 1, "the preview's mode is unset");
    fuzz::expect(palette[0].r == 0 && palette[0].g == 0 && palette[0].b == 0, "palette entry 0 is not black");
    destroy_bitmap(preview);
}

void load_frames(int from_datafile)
{
    character_reset(character, NAME, from_datafile);
    if (character_load_frames(character)) {
        for (BITMAP* frame : character.frames)
            fuzz::expect(usable_frame(frame), "an unusable frame was accepted");
        const RGB& black = character.palette[0];
        fuzz::expect(black.r == 0 && black.g == 0 && black.b == 0, "palette entry 0 is not black");
    }
    character_free(character);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start();
    packfile_password(nullptr);
    character_alert_hook = quiet_alert;
    write_folder(data, size);
    load_preview();
    load_frames(0);
    load_frames(1);
    return 0;
}
