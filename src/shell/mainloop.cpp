#include "shell/mainloop.h"

#include <allegro.h>

#include <memory>

#include "core/replay.h"
#include "frontend/credits.h"
#include "frontend/main_screen.h"
#include "frontend/menu.h"
#include "frontend/panels.h"
#include "game/play.h"
#include "game/setup.h"
#include "persist/controls.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/window.h"
#include "replay/browser.h"

namespace {

constexpr int MENU_X = 40;
constexpr int MENU_Y = 270;
// Where the cursor stands after an action: on the item that was chosen.
constexpr int ITEM_START_GAME = 0;
constexpr int ITEM_LOAD_REPLAY = 1;
constexpr int ITEM_INSTRUCTIONS = 2;

void prepare_menus()
{
    write_log("Initiating scroller");
    scroller_init(&welcome_ticker, gd_font(gd::FONT_TITLE), WELCOME_TEXT, 640, 30, -1);
    menu_context =
        Menu{gd_font(gd::FONT_MENU), 0, &menu_controls, gd_bitmap(gd::MENU_CURSOR), 0, game_data, gd::PLATFORM_FIRST};
    write_log("Initiating menu controls");
    controls_set_defaults(&menu_controls);
    write_log("Resetting menu");
    menu_reset(menu_main, &menu_context, 0);
}

// The actions of the main menu return whether the menu fades in again afterwards.

// Games follow one another while the after-game choice is to play again.
int start_games()
{
    write_log(" new game selected");
    present_fade_out(8);
    main_screen_stop_music();
    int again = 0;
    auto game = std::make_unique<Game>();
    do {
        replay_free(current_replay);
        current_replay = nullptr;
        if (!setup_game(*game)) {
            present_fade_out(8);
            break;
        }
        again = play_game(*game);
        free_game_character();
        present_fade_out(8);
    } while (again);
    main_screen_start_music();
    menu_context.cursor = ITEM_START_GAME;
    return 1;
}

int instructions()
{
    write_log(" instructions selected");
    present_fade_out(8);
    show_instructions();
    menu_context.cursor = ITEM_INSTRUCTIONS;
    return 1;
}

// No fade-in when no replay was chosen: nothing faded out.
int load_replay()
{
    write_log(" load replay selected");
    replay_free(current_replay);
    current_replay = replay_browser(&player_controls, replay_browser_directory);
    menu_context.cursor = ITEM_LOAD_REPLAY;
    if (!current_replay)
        return 0;
    present_fade_out(8);
    main_screen_stop_music();
    watch_replay(nullptr);
    present_fade_out(8);
    main_screen_start_music();
    return 1;
}

void show_main_menu()
{
    main_screen_redraw();
    menu_draw(back_buffer, menu_main, &menu_context, MENU_X, MENU_Y);
    present_frame(back_buffer);
}

struct Action {
    int code;
    int (*run)();
};
const Action ACTIONS[] = {
    {MC_START, start_games},
    {MC_INSTRUCTIONS, instructions},
    {MC_LOAD_REPLAY, load_replay},
};

} // namespace

void run_main_menu()
{
    set_palette(black_palette);
    prepare_menus();
    if (current_replay) {
        // A replay named on the command line plays before the menu shows.
        watch_replay(nullptr);
        present_fade_out(8);
        // The ESC that ended the replay would otherwise go on to choose Exit once the menu repeats it.
        while (key[KEY_ESC] && idle_one_tick()) {
        }
    }
    main_screen_start_music();
    write_log("\nMAIN MENU LOOP");
    int fade_in_pending = 1;
    for (;;) {
        show_main_menu();
        if (fade_in_pending)
            present_fade_in(front_palette, 8);
        fade_in_pending = 0;
        const int code =
            menu_run(menu_main, &menu_context, &player_controls, back_buffer, main_screen_redraw, MENU_X, MENU_Y);
        if (code == MC_EXIT)
            return;
        for (const Action& action : ACTIONS)
            if (action.code == code)
                fade_in_pending = action.run();
    }
}
