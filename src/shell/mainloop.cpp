#include "shell/mainloop.h"

#include <allegro.h>

#include "content/sound_bank.h"
#include "game/play.h"
#include "game/setup.h"
#include "persist/controls.h"
#include "persist/options.h"
#include "render/screenshot.h"
#include "core/replay.h"
#include "shell/clock.h"
#include "shell/gamedata.h"
#include "shell/log.h"
#include "shell/window.h"

namespace {

// The menu music plays whenever the menus show and the Music volume is not 0.
void start_menu_music()
{
    if (options.music_volume != 0) sound_bank_play_music(sound_bank.menu_music);
}

// Until the menus exist the main screen is the background with the logo and the keys to use.
void draw_main_screen()
{
    blit(gd_bitmap(gd::BACKGROUND), back_buffer, 0, 0, 0, 0, 640, 480);
    BITMAP* logo = gd_bitmap(gd::LOGO_FIRST);
    draw_sprite(back_buffer, logo, 320 - logo->w / 2, 20);
    FONT* prompt = gd_font(gd::FONT_TITLE);
    textout_centre_ex(back_buffer, prompt, "ENTER: start a game", 320, 300, -1, -1);
    if (current_replay)
        textout_centre_ex(back_buffer, prompt, "W: watch the last game", 320, 340, -1, -1);
    textout_centre_ex(back_buffer, prompt, "ESC: leave", 320, 380, -1, -1);
    blit(back_buffer, screen, 0, 0, 0, 0, 640, 480);
}

// ENTER starts games, again while the after-game choice is to play again.
void start_games()
{
    write_log(" new game selected");
    fade_out(8);
    sound_bank_stop_music(sound_bank.menu_music);
    int again = 0;
    do {
        replay_free(current_replay);
        current_replay = nullptr;
        if (!setup_game()) {
            fade_out(8);
            break;
        }
        again = play_game();
        free_game_character();
        fade_out(8);
    } while (again);
    start_menu_music();
}

// W watches the game recorded last in this run.
void watch_last_game()
{
    write_log(" load replay selected");
    fade_out(8);
    sound_bank_stop_music(sound_bank.menu_music);
    watch_replay(nullptr);
    fade_out(8);
    start_menu_music();
}

// A key still held from the game must not act again in the main screen.
void wait_for_keys_up()
{
    while (key[KEY_ENTER] || key[KEY_ESC] || key[KEY_W]) {
        tick_clock.tick_requests = 0;
        wait_for_tick();
    }
    clear_keybuf();
}

void screenshot_on_f1()
{
    if (!key[KEY_F1])
        return;
    save_screenshot(back_buffer);
    while (key[KEY_F1])
        wait_for_tick();
}

} // namespace

void run_main_menu()
{
    set_palette(black_palette);
    write_log("Initiating menu controls");
    controls_set_defaults(&menu_controls);
    start_menu_music();
    write_log("\nMAIN MENU LOOP");
    int fade_in_pending = 1;
    // Until the menus exist, ENTER starts a game, W watches the last one; ESC or the window's close
    // button leaves.
    while (!key[KEY_ESC] && !window_close_requested()) {
        tick_clock.tick_requests = 0;
        if (key[KEY_ENTER] || (key[KEY_W] && current_replay)) {
            if (key[KEY_ENTER])
                start_games();
            else
                watch_last_game();
            wait_for_keys_up();
            fade_in_pending = 1;
            continue;
        }
        draw_main_screen();
        if (fade_in_pending) {
            fade_in(front_palette, 8);
            fade_in_pending = 0;
        }
        screenshot_on_f1();
        wait_for_tick();
    }
}
