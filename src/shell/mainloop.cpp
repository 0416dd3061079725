#include "shell/mainloop.h"

#include <allegro.h>

#include "shell/clock.h"
#include "shell/gamedata.h"
#include "shell/log.h"

namespace {

// Until the menus exist the main screen is the loading picture of the data set.
void draw_main_screen()
{
    blit(gd_bitmap(gd::BACKGROUND), back_buffer, 0, 0, 0, 0, 640, 480);
    blit(back_buffer, screen, 0, 0, 0, 0, 640, 480);
}

} // namespace

void run_main_menu()
{
    set_palette(black_palette);
    write_log("\nMAIN MENU LOOP");
    int fade_in_pending = 1;
    while (!key[KEY_ESC]) {
        tick_clock.tick_requests = 0;
        draw_main_screen();
        if (fade_in_pending) {
            fade_in(front_palette, 8);
            fade_in_pending = 0;
        }
        wait_for_tick();
    }
}
