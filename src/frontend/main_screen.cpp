// The animated picture behind the main menu and its option pages, and where the options take effect.
#include "frontend/main_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "build_config.h"
#include "content/catalogue.h"
#include "content/sound_bank.h"
#include "core/random.h"
#include "frontend/credits.h"
#include "frontend/menu.h"
#include "frontend/panels.h"
#include "online/leaderboard.h"
#include "persist/highscore.h"
#include "persist/ini_file.h"
#include "persist/options.h"
#include "platform/gamedata.h"
#include "platform/window.h"
#include "render/screenshot.h"

MainScreenState main_screen;

namespace {

constexpr double TURN = 6.283185307179586; // radians in a full turn
constexpr int LOGO_VARIANTS = 3;
constexpr int LOGO_CHANCE = 198;   // one redraw in 198 moves the logo's sparkle on
constexpr int TABLE_SPACING = 160; // pixels from one table's title to the next
constexpr int TICKER_STEP = -2;

// Allegro angle units (256 a turn) to sin -1..1.
double sin_units(double a) { return std::sin(a * TURN / 256.0); }
double cos_units(double a) { return std::cos(a * TURN / 256.0); }

// The parts of the picture that never move outside fun mode (background, top picture, highscore
// heading and panel), composed once: copying them is much cheaper than drawing the sprites again.
BITMAP* still_layer = nullptr;

void draw_still_parts(BITMAP* bmp)
{
    draw_sprite(bmp, gd_bitmap(gd::MENU_TOP_PICTURE), 250, 20);
    textout_centre_ex(bmp, gd_font(gd::FONT_TITLE), "HIGHSCORES", 510, 240, -1, -1);
    draw_sprite(bmp, gd_bitmap(gd::HIGHSCORE_PANEL), 370, 264);
}

// The rocking logo never reaches below y 150: drawn after the heading and panel, it changes nothing.
bool copy_still_layer()
{
    if (fun_mode_level != 0)
        return false;
    if (!still_layer) {
        still_layer = create_bitmap(640, 480);
        if (!still_layer)
            return false;
        blit(gd_bitmap(gd::BACKGROUND), still_layer, 0, 0, 0, 0, 640, 480);
        draw_still_parts(still_layer);
    }
    blit(still_layer, back_buffer, 0, 0, 0, 0, 640, 480);
    return true;
}

void draw_background()
{
    BITMAP* bg = gd_bitmap(gd::BACKGROUND);
    if (fun_mode_level == 0) {
        blit(bg, back_buffer, 0, 0, 0, 0, 640, 480);
        return;
    }
    if (fun_mode_level == 2)
        main_screen.fun_angle += 1;
    int x, y;
    main_screen_fun_window(main_screen.fun_angle, &x, &y);
    stretch_blit(bg, back_buffer, x, y, 320, 240, 0, 0, 640, 480);
}

void draw_logo()
{
    const int y = 10 + static_cast<int>(std::lround(10 * sin_units(5.0 * main_screen.frame)));
    const fixed angle = ftofix(5 * sin_units(3.0 * main_screen.frame));
    rotate_sprite(back_buffer, gd_bitmap(gd::LOGO_FIRST + main_screen.logo_variant), 40, y, angle);
}

constexpr int WORLD_NAME_SHOWN = 8; // characters of a world name: the floor column starts after them

// One table under its title; `top` is the title's y.
void draw_scrolling_table(const char* title, const HighscoreTable* table, int top)
{
    FONT* f = gd_font(gd::FONT_TITLE);
    textout_centre_ex(back_buffer, f, title, 510, top, -1, -1);
    draw_highscore_table(table, back_buffer, f, 400, top + 10);
}

// A world table as the player's own are drawn, with the day it was loaded under its title.
void draw_world_table(const char* title, const std::vector<WorldEntry>& rows, int top)
{
    FONT* f = gd_font(gd::FONT_TITLE);
    textout_centre_ex(back_buffer, f, title, 510, top, -1, -1);
    const int row = text_height(f) - 5;
    const int shown = std::min(int(rows.size()), WORLD_ROWS_SHOWN);
    for (int i = 0; i < shown; ++i) {
        const WorldEntry& e = rows[std::size_t(i)];
        const std::string name = font_printable(f, e.name.substr(0, WORLD_NAME_SHOWN));
        draw_result_row(back_buffer, f, 400, top + 10 + (i + 1) * row, name.c_str(), uint32_t(e.floor),
                        uint32_t(e.combo), uint32_t(e.score));
    }
    // Between the title and the first row: five rows fill the table's height.
    const std::string as_of = "as of " + leaderboard.world.as_of;
    textout_centre_ex(back_buffer, gd_font(gd::FONT_SMALL), as_of.c_str(), 510, top + 21, makecol(220, 220, 220), -1);
}

// The player's own tables, then the world's when a board is set and its tables are known.
struct ScrollingTable {
    const char* title;
    HighscoreTable** own; // null for a world table
    int world;            // the world table's index
};
const ScrollingTable SCROLLING_TABLES[] = {
    {"BEST SCORES", &score_table, 0}, {"BEST FLOORS", &floor_table, 0}, {"BEST COMBOS", &combo_table, 0},
    {"WORLD SCORES", nullptr, 0},     {"WORLD FLOORS", nullptr, 1},     {"WORLD COMBOS", nullptr, 2},
};

void draw_table_at(const ScrollingTable& t, int top)
{
    if (t.own)
        draw_scrolling_table(t.title, *t.own, top);
    else
        draw_world_table(t.title, leaderboard.world.tables[t.world], top);
}

void draw_highscores()
{
    const bool world = leaderboard_on() && !leaderboard.world.as_of.empty();
    const int count = world ? 6 : 3;
    set_clip_rect(back_buffer, 370, 280, 639, 460);
    const int s = (main_screen.frame / 2) % (count * TABLE_SPACING);
    for (int i = 0; i < count; i++)
        draw_table_at(SCROLLING_TABLES[i], 470 - s + i * TABLE_SPACING);
    draw_table_at(SCROLLING_TABLES[count - 1], 310 - s); // fills the top while the list wraps
    set_clip_rect(back_buffer, 0, 0, back_buffer->w - 1, back_buffer->h - 1);
}

// The darkened band at the bottom with the welcome ticker running through it.
void draw_band()
{
    color_map = &light_table;
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    hline(back_buffer, 0, 448, 639, 200);
    hline(back_buffer, 0, 449, 639, 150);
    rectfill(back_buffer, 0, 450, 639, 479, 100);
    scroller_advance(&welcome_ticker, TICKER_STEP);
    if (scroller_draw(&welcome_ticker, back_buffer, 0, 450) == 0)
        scroller_reset(&welcome_ticker);
    solid_mode();
}

void draw_version()
{
    FONT* f = gd_font(gd::FONT_SMALL);
    const char* fun = fun_mode ? " FUN MODE" : "";
    textprintf_right_ex(back_buffer, f, 638, 3, 0, -1, "v%s %s", KRESTAL_VERSION, fun);
    textprintf_right_ex(back_buffer, f, 637, 2, 105, -1, "v%s %s", KRESTAL_VERSION, fun);
}

void draw_picture()
{
    main_screen.frame += 1;
    if (random_next(main_screen.random) % LOGO_CHANCE == 1)
        main_screen.logo_variant = (main_screen.logo_variant + 1) % LOGO_VARIANTS;
    if (key[KEY_F1])
        save_screenshot(back_buffer); // waits until F1 is up
    if (!copy_still_layer()) {
        draw_background();
        draw_still_parts(back_buffer);
    }
    draw_logo();
    draw_highscores();
    draw_band();
    draw_version();
}

// The graphics mode follows the Fullscreen option from the next frame on. A refused mode leaves
// the game where it was, with the option set back and a word to the player over the picture.
void follow_fullscreen_option()
{
    const bool want_window = options.fullscreen == 0;
    if (want_window == (windowed == 1))
        return;
    if (window_switch_mode(&options.fullscreen, set_gfx_mode))
        return;
    blit(back_buffer, screen, 0, 0, 0, 0, 640, 480);
    message_panel(want_window ? "The window could not be opened." : "Full screen is not available.", nullptr, 0);
}

// A new window size is kept in krestal.ini and, in the window, shown at once.
void follow_window_size()
{
    if (menu_window_size.index == window_scale_choice)
        return;
    window_scale_choice = menu_window_size.index;
    ini_settings.display.scale = window_scale_choice;
    ini_save();
    if (windowed == 1 && !window_switch_mode(&options.fullscreen, set_gfx_mode)) {
        blit(back_buffer, screen, 0, 0, 0, 0, 640, 480);
        message_panel("The window could not be opened.", nullptr, 0);
    }
}

// Starts or stops the menu music when the volume crosses 0, and follows the volume.
void follow_music(int32_t old_volume)
{
    SAMPLE* music = sound_bank.menu_music;
    if (!music)
        return;
    if (options.music_volume != old_volume) {
        if (options.music_volume == 0)
            stop_sample(music);
        else if (old_volume == 0)
            main_screen_start_music();
    }
    main_screen_music_volume(options.music_volume);
}

void take_character()
{
    const int i = menu_character.value;
    if (i < 0 || i >= catalogue.count || !catalogue.entries[i].valid)
        return;
    const CharacterEntry& entry = catalogue.entries[i];
    for (int c = 0; c < PAL_SIZE; ++c) {
        menu_character.palette[c].r = entry.palette[c].r;
        menu_character.palette[c].g = entry.palette[c].g;
        menu_character.palette[c].b = entry.palette[c].b;
    }
    catalogue.selected = i;
    menu_character.picture = entry.preview;
    // Names over 63 characters never enter the catalogue.
    std::snprintf(options.character, sizeof options.character, "%.63s", entry.name);
}

} // namespace

void main_screen_take_options()
{
    menu_sound_slider.value = options.sound_volume;
    menu_music_slider.value = options.music_volume;
    menu_eye_candy.index = options.eye_candy;
    menu_start_floor.value = options.start_floor;
    menu_start_floor.max = options.max_start_floor;
    // "Auto" and every scale whose window fits the desktop.
    menu_window_size.count = std::min(1 + window_largest_scale(), MENU_CHOICE_NAMES);
    menu_window_size.index = std::clamp(window_scale_choice, 0, menu_window_size.count - 1);
}

void main_screen_take_catalogue()
{
    menu_character.max = catalogue.count - 1;
    menu_character.value = catalogue.selected;
}

int32_t main_screen_apply_values()
{
    options.sound_volume = menu_sound_slider.value;
    const int32_t old_music = options.music_volume;
    options.music_volume = menu_music_slider.value;
    take_character();
    menu_start_floor.max = options.max_start_floor;
    options.start_floor = menu_start_floor.value;
    menu_context.icon_base = 3 * options.start_floor + gd::PLATFORM_FIRST;
    options.eye_candy = menu_eye_candy.index;
    return old_music;
}

void main_screen_redraw()
{
    leaderboard_poll();
    draw_picture();
    follow_fullscreen_option();
    follow_window_size();
    follow_music(main_screen_apply_values());
}

void main_screen_free()
{
    if (still_layer)
        destroy_bitmap(still_layer);
    still_layer = nullptr;
}

void main_screen_start_music()
{
    if (options.music_volume != 0)
        sound_bank_play_music(sound_bank.menu_music);
}

void main_screen_stop_music() { sound_bank_stop_music(sound_bank.menu_music); }

void main_screen_music_volume(int volume) { sound_bank_adjust_music(sound_bank.menu_music, volume); }

void draw_highscore_table(const HighscoreTable* table, BITMAP* bmp, FONT* f, int x, int y)
{
    const int row = text_height(f) - 5;
    for (int i = 0; i < HIGHSCORE_PLACES; ++i)
        draw_highscore_entry(&table->entries[i], bmp, f, x, y + (i + 1) * row);
}

void draw_highscore_entry(const HighscoreEntry* entry, BITMAP* bmp, FONT* f, int x, int y)
{
    char name[sizeof entry->name + 1] = {};
    std::memcpy(name, entry->name, sizeof entry->name); // a stored name may lack its NUL
    draw_result_row(bmp, f, x, y, name, entry->floor, entry->combo, entry->score);
}

void draw_result_row(BITMAP* bmp, FONT* f, int x, int y, const char* name, uint32_t floor, uint32_t combo,
                     uint32_t score)
{
    textprintf_ex(bmp, f, x - 30, y, -1, -1, "%s", name);
    textprintf_right_ex(bmp, f, x + 80, y, -1, -1, "%u", floor);
    textprintf_right_ex(bmp, f, x + 140, y, -1, -1, "%u", combo);
    textprintf_right_ex(bmp, f, x + 230, y, -1, -1, "%u", score);
}

void main_screen_fun_window(int32_t a, int* x, int* y)
{
    *x = static_cast<int>(std::lround(160 + 160 * cos_units(a)));
    *y = static_cast<int>(std::lround(120 + 120 * sin_units(a)));
}
