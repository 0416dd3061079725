// Character folders: definition files, frame sheets, character datafiles and the running game's character.
#include "content/character.h"

#include <cstdio>
#include <cstring>

#include "content/datafile_check.h"
#include "content/sheet_file.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"

Character character;

namespace {

constexpr int DATAFILE_OBJECTS_NEEDED = 1 + CHARACTER_FRAMES; // palette, then the frames

void show_alert_box(const char* line1, const char* line2)
{
    if (!screen) {
        // No display to show it on: keep the message in the log rather than lose it.
        write_log(" *** CUSTOM CHARACTER: %s %s", line1, line2);
        return;
    }
    gui_fg_color = makecol(255, 255, 255);
    gui_bg_color = makecol(0, 0, 0);
    alert("CUSTOM CHARACTER", line1, line2, "OK", nullptr, 0, 0);
}

void alert_failed_loading(const char* path)
{
    char line[CHARACTER_PATH_CHARS + 32];
    snprintf(line, sizeof line, "failed loading: %s", path);
    character_alert(line, "character will be skipped");
}

// Builds "characters/<name>/<value>" for `definition_key`. -1 when the key is absent (no alert),
// 0 when the value may not be used (alert shown), 1 when `path` is ready.
int resolve_key(const char* name, const char* definition_key, char* path)
{
    char value[CHARACTER_LINE_MAX + 1];
    if (!character_find_value(name, definition_key, value, sizeof value))
        return -1;
    // The value is appended to the character's folder path. A return of CHARACTER_PATH_CHARS or
    // more means snprintf truncated it.
    int len = snprintf(path, CHARACTER_PATH_CHARS, "%s%s", folders_character_dir(name).c_str(), value);
    // Truncation, an unsafe value and a missing or non-regular file all give 0 with an alert. The
    // 0 matters: character_load_preview stops there and does not fall back to the [datafile] key
    // when a [frames] key is present but unusable.
    if (len < 0 || len >= CHARACTER_PATH_CHARS || !character_value_is_safe(value) || !file_is_regular(path)) {
        alert_failed_loading(path);
        return 0;
    }
    return 1;
}

// Each side must be between 1 and CHARACTER_SHEET_MAX pixels. A 4097-pixel-wide sheet or frame is
// refused.
int side_fits(long side) { return side >= 1 && side <= CHARACTER_SHEET_MAX; }

// The sheet at `path` as an 8-bit bitmap with its palette (entry 0 black); alerts and gives null when unusable.
BITMAP* load_sheet(const char* path, RGB* pal)
{
    BITMAP* sheet = nullptr;
    // load_bitmap runs only when sheet_file_fits accepts the file against the CHARACTER_SHEET_MAX
    // limit, so an oversized file is never decoded.
    if (sheet_file_fits(path, CHARACTER_SHEET_MAX)) {
        // Frames keep their pixel indices, so a sheet of another depth is refused, not converted.
        int conversion = get_color_conversion();
        set_color_conversion(COLORCONV_NONE);
        sheet = load_bitmap(path, pal);
        // The previous conversion mode is restored, so later bitmap loads elsewhere are
        // unaffected.
        set_color_conversion(conversion);
    }
    // Entry 0 of `pal` is forced to black even when the load failed, so the caller always gets the
    // black-entry rule.
    pal[0].r = pal[0].g = pal[0].b = 0;
    // The depth and side limits are checked on the loaded bitmap as well, since the file check
    // alone is not relied on.
    if (sheet && (bitmap_color_depth(sheet) != 8 || !side_fits(sheet->w) || !side_fits(sheet->h))) {
        destroy_bitmap(sheet);
        sheet = nullptr;
    }
    if (!sheet)
        alert_failed_loading(path);
    return sheet;
}

int is_frame_bitmap(const DATAFILE& obj)
{
    if (obj.type != DAT_BITMAP || !obj.dat)
        return 0;
    BITMAP* b = static_cast<BITMAP*>(obj.dat);
    return bitmap_color_depth(b) == 8 && side_fits(b->w) && side_fits(b->h);
}

// A character datafile whose object 0 is a whole palette and objects 1..15 are 8-bit bitmaps; alerts and gives
// null otherwise.
DATAFILE* load_character_datafile(const char* path)
{
    DATAFILE* dat =
        datafile_check_fits(path, DATAFILE_OBJECTS_NEEDED, CHARACTER_SHEET_MAX) ? load_datafile(path) : nullptr;
    int usable = dat != nullptr;
    // DAT_END is tested before anything else, so a datafile with fewer than 16 objects stops the
    // loop without reading past its end. The loop also stops at the first object that fails.
    for (int i = 0; usable && i < DATAFILE_OBJECTS_NEEDED; ++i) {
        if (dat[i].type == DAT_END)
            usable = 0;
        else if (i == 0)
            usable = dat[0].type == DAT_PALETTE && dat[0].dat && dat[0].size >= long(sizeof(PALETTE));
        else
            usable = is_frame_bitmap(dat[i]);
    }
    if (!usable) {
        if (dat)
            unload_datafile(dat);
        alert_failed_loading(path);
        return nullptr;
    }
    return dat;
}

void copy_datafile_palette(const DATAFILE* dat, RGB* pal)
{
    // This copies a full PALETTE. It relies on load_character_datafile having checked object 0's
    // size.
    memcpy(pal, dat[0].dat, sizeof(PALETTE));
    pal[0].r = pal[0].g = pal[0].b = 0;
}

BITMAP* copy_region(BITMAP* src, int x, int y, int w, int h)
{
    BITMAP* out = create_bitmap_ex(8, w, h);
    if (!out)
        return nullptr;
    // The new bitmap is cleared to index 0, so any area the blit leaves uncovered is black, not
    // uninitialised.
    clear_to_color(out, 0);
    blit(src, out, x, y, 0, 0, w, h);
    return out;
}

// Reads the 8-bit line array directly, with no bounds check. Callers keep `x` below `w` and `y`
// below `h`.
int pixel(BITMAP* b, int x, int y) { return b->line[y][x]; }

// First pixel other than the transparent index, column by column from (x, y); 0 when none is left.
int find_corner(BITMAP* sheet, int* x, int* y)
{
    // The scan runs column-major: down one column, then on to the next. On a 3-row sheet from
    // (0,0) it checks (0,0), (0,1), (0,2), (1,0) and so on. On success `x` and `y` hold the corner
    // found.
    while (*x < sheet->w) {
        if (pixel(sheet, *x, *y) != CHARACTER_TRANSPARENT)
            return 1;
        if (++*y >= sheet->h) {
            *y = 0;
            ++*x;
        }
    }
    return 0;
}

BITMAP* preview_from_sheet(const char* path, RGB* pal)
{
    BITMAP* sheet = load_sheet(path, pal);
    if (!sheet)
        return nullptr;
    int x = 0, y = 0;
    if (!find_corner(sheet, &x, &y)) {
        char line[CHARACTER_PATH_CHARS + 32];
        snprintf(line, sizeof line, "failed loading: %s", path);
        character_alert(line, "transparent color must be index 255 (no such pixel found)");
        destroy_bitmap(sheet);
        return nullptr;
    }
    // The preview may run to the sheet's edges; the frame loader never takes the last column or row.
    int w = 0, h = 0;
    // The width is counted along the corner's row until a transparent pixel or the edge. For a
    // corner at (2,5) with (2,5)..(4,5) opaque and (5,5) transparent, w is 3. The height is
    // counted the same way down column x.
    while (x + w < sheet->w && pixel(sheet, x + w, y) != CHARACTER_TRANSPARENT)
        ++w;
    while (y + h < sheet->h && pixel(sheet, x, y + h) != CHARACTER_TRANSPARENT)
        ++h;
    BITMAP* preview = copy_region(sheet, x, y, w, h);
    destroy_bitmap(sheet);
    return preview;
}

BITMAP* preview_from_datafile(const char* path, RGB* pal)
{
    DATAFILE* dat = load_character_datafile(path);
    if (!dat)
        return nullptr;
    copy_datafile_palette(dat, pal);
    BITMAP* frame = static_cast<BITMAP*>(dat[1].dat);
    BITMAP* preview = copy_region(frame, 0, 0, frame->w, frame->h);
    unload_datafile(dat);
    return preview;
}

void destroy_frames(Character& c)
{
    for (BITMAP*& f : c.frames) {
        if (f)
            destroy_bitmap(f);
        f = nullptr;
    }
}

void alert_not_enough_frames(const char* path, int cut)
{
    // `cut` is the number of frames already cut when no further corner was found.
    char line1[CHARACTER_PATH_CHARS + 32], line2[64];
    snprintf(line1, sizeof line1, "not enough frames in %s", path);
    snprintf(line2, sizeof line2, "or unaligned frames (ERR: %d)", cut);
    character_alert(line1, line2);
}

// A zero-sized frame usually means the sheet's palette order is wrong, so the alert is shown
// on the desktop palette where the character's own colours could make it unreadable.
void alert_empty_frame(const char* path)
{
    char line[CHARACTER_PATH_CHARS + 32];
    snprintf(line, sizeof line, "failed to load %s", path);
    if (screen) {
        clear_to_color(screen, 0);
        set_palette(desktop_palette);
    }
    character_alert(line, "palette might be messed up or frames are too few or unaligned");
    if (screen)
        clear_to_color(screen, 0);
}

// Cuts the 15 frames left to right; the last column and row of the sheet never belong to a frame.
int cut_frames(Character& c, BITMAP* sheet, const char* path)
{
    int x = 0, y = 0;
    for (int k = 0; k < CHARACTER_FRAMES; ++k) {
        if (!find_corner(sheet, &x, &y)) {
            alert_not_enough_frames(path, k);
            return 0;
        }
        int w = 0, h = 0;
        // The limits stop one pixel short of the right and bottom edges. On a 100-pixel-wide sheet
        // a frame can reach column 98 but never column 99.
        while (x + w < sheet->w - 1 && pixel(sheet, x + w, y) != CHARACTER_TRANSPARENT)
            ++w;
        while (y + h < sheet->h - 1 && pixel(sheet, x, y + h) != CHARACTER_TRANSPARENT)
            ++h;
        // A corner found in the sheet's last column or row gives a width or height of 0, because
        // the loops above stop before that column or row.
        if (w == 0 || h == 0) {
            alert_empty_frame(path);
            return 0;
        }
        c.frames[k] = copy_region(sheet, x, y, w, h);
        if (!c.frames[k]) {
            alert_failed_loading(path);
            return 0;
        }
        // The next search starts just right of this frame at row 0. Anything below this frame in
        // the same columns is never seen, so frames must lie left to right.
        x += w;
        y = 0;
    }
    return 1;
}

int load_frames_from_sheet(Character& c, const char* path)
{
    BITMAP* sheet = load_sheet(path, c.palette);
    if (!sheet)
        return 0;
    // The sheet is destroyed whether or not cutting worked. On failure the frames cut so far are
    // freed and every slot is nulled, so no partial set is left.
    int ok = cut_frames(c, sheet, path);
    destroy_bitmap(sheet);
    if (!ok)
        destroy_frames(c);
    return ok;
}

int load_frames_from_datafile(Character& c, const char* path)
{
    c.datafile = load_character_datafile(path);
    if (!c.datafile)
        return 0;
    copy_datafile_palette(c.datafile, c.palette);
    for (int k = 0; k < CHARACTER_FRAMES; ++k)
        c.frames[k] = static_cast<BITMAP*>(c.datafile[k + 1].dat);
    return 1;
}

struct SoundSlot {
    // A pointer-to-member lets character_free release every sound in a single loop. The MIDI is
    // freed on its own.
    SAMPLE* Character::*field;
    const char* destroy_word;
};

// Order in which the sounds are destroyed, with the word the log uses for each.
const SoundSlot SOUND_SLOTS[] = {
    {&Character::snd_jump_lo, "jump lo"}, {&Character::snd_jump_med, "jump med"}, {&Character::snd_jump_hi, "jump hi"},
    {&Character::snd_death, "fall"},      {&Character::snd_edge, "edge"},         {&Character::snd_greeting, "yo"},
    {&Character::snd_pause, "wazup"},     {&Character::music_sample, "bg music"},
};

} // namespace

CharacterAlertFn character_alert_hook = show_alert_box;

int character_read_line(FILE* f, char* buf)
{
    int n = 0, c;
    // Characters past CHARACTER_LINE_MAX are read and dropped, so the next call starts on the next
    // line. A '\r' is kept; cut_value removes it later.
    while ((c = fgetc(f)) != EOF && c != '\n') {
        if (n < CHARACTER_LINE_MAX)
            buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    // An empty line in the middle of the file still returns 1. A last line with no newline returns
    // 1. Only end of file with nothing read returns 0.
    return c != EOF || n > 0;
}

int character_value_is_safe(const char* value)
{
    // Refuses an empty value, a leading slash or backslash, and any colon anywhere.
    if (!value[0] || value[0] == '/' || value[0] == '\\' || strchr(value, ':'))
        return 0;
    const char* part = value;
    // The value is split on both slash kinds, and only a part that is exactly ".." is refused.
    // "sub/../a.pcx" fails, while "..a.pcx" passes.
    while (*part) {
        size_t len = strcspn(part, "/\\");
        if (len == 2 && part[0] == '.' && part[1] == '.')
            return 0;
        part += len;
        if (*part)
            ++part;
    }
    return 1;
}

const char* find_key(const char* definition_key, const char* line)
{
    size_t len = strlen(definition_key);
    // The key must start the line, since leading spaces are not skipped. The value may follow the
    // key with no space at all: "[frames]a.pcx" gives "a.pcx".
    if (strncmp(line, definition_key, len) != 0)
        return nullptr;
    const char* p = line + len;
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

void cut_value(char* text) { text[strcspn(text, " \t\r\n")] = '\0'; }

void character_alert(const char* line1, const char* line2)
{
    // With a null hook, alerts are dropped silently.
    if (character_alert_hook)
        character_alert_hook(line1, line2);
}

int character_find_value(const char* name, const char* definition_key, char* out, int size)
{
    char path[CHARACTER_PATH_CHARS];
    character_definition_path(name, path, sizeof path);
    FILE* f = file_is_regular(path) ? fopen(path, "r") : nullptr;
    if (!f)
        return 0;
    char line[CHARACTER_LINE_MAX + 1];
    int found = 0;
    // The first line with the key wins and later lines are ignored. A key with nothing after it
    // yields an empty value, which character_value_is_safe then refuses.
    while (!found && character_read_line(f, line)) {
        const char* value = find_key(definition_key, line);
        if (!value)
            continue;
        // snprintf truncates a long value to `size` minus 1 characters before the value is cut at
        // whitespace.
        snprintf(out, size, "%s", value);
        cut_value(out);
        found = 1;
    }
    fclose(f);
    return found;
}

BITMAP* character_load_preview(const char* name, int* from_datafile, PALETTE palette)
{
    char path[CHARACTER_PATH_CHARS];
    // [frames] is tried first. [datafile] is consulted only when the [frames] key is absent, which
    // is the -1 result. `*from_datafile` is written only once a key resolves.
    int sheet = resolve_key(name, "[frames]", path);
    if (sheet == 1) {
        *from_datafile = 0;
        return preview_from_sheet(path, palette);
    }
    if (sheet == 0)
        return nullptr;
    if (resolve_key(name, "[datafile]", path) != 1)
        return nullptr;
    *from_datafile = 1;
    return preview_from_datafile(path, palette);
}

void character_reset(Character& c, const char* name, int from_datafile)
{
    // Zeroing drops every pointer without freeing it. Use character_free on a loaded record
    // instead.
    memset(&c, 0, sizeof c);
    snprintf(c.name, sizeof c.name, "%s", name);
    c.from_datafile = from_datafile;
}

int character_load_frames(Character& c)
{
    char path[CHARACTER_PATH_CHARS];
    // The mode recorded when the preview was loaded decides which key is read here. A definition
    // edited since then can make this fail.
    if (c.from_datafile) {
        if (resolve_key(c.name, "[datafile]", path) != 1)
            return 0;
        return load_frames_from_datafile(c, path);
    }
    if (resolve_key(c.name, "[frames]", path) != 1)
        return 0;
    return load_frames_from_sheet(c, path);
}

void character_free(Character& c)
{
    if (c.from_datafile) {
        write_log("    destroying %s", "datafile");
        if (c.datafile)
            unload_datafile(c.datafile);
    } else {
        write_log("    destroying %s", "frames");
        destroy_frames(c);
    }
    for (const SoundSlot& slot : SOUND_SLOTS) {
        SAMPLE*& s = c.*slot.field;
        if (!s)
            continue;
        destroy_sample(s);
        write_log("    destroying %s", slot.destroy_word);
    }
    if (c.music_midi) {
        destroy_midi(c.music_midi);
        write_log("    destroying %s", "bg midi");
    }
    // After freeing, the record becomes "none" in sheet mode with every pointer null, so a second
    // call frees nothing twice.
    character_reset(c, "none", 0);
}

void character_definition_path(const char* name, char* out, int size)
{
    snprintf(out, size, "%s%s.txt", folders_character_dir(name).c_str(), name);
}
