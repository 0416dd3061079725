/*
 * Maps a datafile object index to its picture and to its short role name. pictures_make seeds the
 * paint noise from the index, so a picture's grain does not depend on which pictures were drawn
 * before it. It then tries the play-field pictures and falls back to the front-end ones, so an
 * index both handle gets the play-field picture. pictures_text renders text into a temporary
 * bitmap and centres it on the target.
 */
#include "pictures.h"

#include "paint.h"

#include <cstdlib>

#include "platform/gamedata_layout.h"

void pictures_text(BITMAP* b, Face face, int size, const std::string& text, int cx, int y, const TextStyle& style)
{
    // draw_sprite skips index 0 pixels, so only the glyph shapes land on b; the temporary bitmap
    // is destroyed right after.
    BITMAP* t = glyphs_picture(face, size, text, style);
    draw_sprite(b, t, cx - t->w / 2, y);
    destroy_bitmap(t);
}

BITMAP* pictures_make(int index)
{
    paint_seed(0x5eed0000u + static_cast<uint32_t>(index)); // every picture draws its own noise
    BITMAP* b = pictures_play_field(index);
    // A null from both means the index has no picture.
    return b ? b : pictures_front_end(index);
}

const char* pictures_name(int index)
{
    static const struct {
        int index;
        const char* name;
    } FIXED[] = {
        {gd::PALETTE, "palette"},
        {gd::BRICK, "brick"},
        {gd::BROWSER_FRAME, "browser_reel"},
        {gd::ICON_NO, "icon_no"},
        {gd::ICON_YES, "icon_yes"},
        {gd::CLOCK_FACE, "clock_face"},
        {gd::CLOCK_HAND, "clock_hand"},
        {gd::COMBO_BADGE, "combo_badge"},
        {gd::COMBO_FILL, "combo_fill"},
        {gd::COMBO_FRAME, "combo_frame"},
        {gd::FONT_MENU, "font_menu"},
        {gd::FONT_TITLE, "font_title"},
        {gd::FONT_SMALL, "font_small"},
        {gd::GAME_OVER_PANEL, "game_over"},
        {gd::INITIALS_PANEL, "initials_panel"},
        {gd::FUN_MODE_PICTURE, "fun_mode"},
        {gd::HIGHSCORE_PANEL, "highscore_panel"},
        {gd::HURRY_BANNER, "hurry_up"},
        {gd::INSTRUCTIONS, "instructions"},
        {gd::MENU_CURSOR, "menu_cursor"},
        {gd::PANEL_BACKGROUND, "panel"},
        {gd::BROWSER_PICTURE, "browser_keys"},
        {gd::WALL, "wall"},
        {gd::BROWSER_ICON_FIRST, "sort_box"},
        {gd::MENU_TOP_PICTURE, "menu_top"},
        {gd::BACKGROUND, "background"},
        {gd::REPLAY_PANEL, "replay_panel"},
        {gd::REPLAY_ICON_LEFT, "replay_left"},
        {gd::REPLAY_ICON_RIGHT, "replay_right"},
        {gd::REPLAY_ICON_JUMP, "replay_jump"},
    };
    // Named objects are matched first; the ranges below cover the repeated pieces.
    for (const auto& f : FIXED)
        if (f.index == index)
            return f.name;
    // There are eleven bands of three pieces each: left end, middle and right end. Offset 7, for
    // example, is 7 % 3 = 1, a middle piece.
    const int platforms_end = gd::PLATFORM_FIRST + 3 * 11;
    if (index >= gd::PLATFORM_FIRST && index < platforms_end)
        return (index - gd::PLATFORM_FIRST) % 3 == 0   ? "platform_left"
               : (index - gd::PLATFORM_FIRST) % 3 == 1 ? "platform_middle"
                                                       : "platform_right";
    if (index >= gd::LOGO_FIRST && index <= gd::LOGO_FIRST + 2)
        return "logo";
    if (index >= gd::PRAISE_FIRST && index <= gd::PRAISE_FIRST + 9)
        return "praise";
    if (index >= gd::SIGN_FIRST && index <= gd::SIGN_FIRST + 10)
        return "sign";
    // Strictly greater, because BROWSER_ICON_FIRST itself is the sort box in the table above.
    if (index > gd::BROWSER_ICON_FIRST && index <= gd::BROWSER_ICON_FIRST + 4)
        return "sort_marker";
    if (index >= gd::PARTICLE_FIRST && index <= gd::PARTICLE_FIRST + 7)
        return "particle";
    // Indices outside the table and ranges share this name.
    return "unused";
}
