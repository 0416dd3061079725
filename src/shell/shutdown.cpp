/*
 * Releases the game's resources when the program ends, whether start-up finished or stopped part
 * way. The settings are saved only when init_done shows a full start-up. The leaderboard, sounds,
 * characters, datafile, draw buffers and score tables are then freed, and allegro_exit comes last.
 * The datafile and buffer pointers are reset to null once freed, so a second call skips them.
 */
#include "shell/shutdown.h"

#include <allegro.h>

#include "content/catalogue.h"
#include "content/sound_bank.h"
#include "frontend/main_screen.h"
#include "online/leaderboard.h"
#include "persist/settings.h"
#include "platform/background.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "shell/startup.h"

void shut_down()
{
    write_log("\nUNINIT");
    // init_done is set only as the last step of start_up, so settings from an unfinished start-up
    // are never written.
    if (init_done) {
        write_log("Saving config");
        settings_save();
    }
    // At most a second: a request the board has not answered by then is left behind.
    write_log("Leaving the leaderboard");
    leaderboard_stop();
    write_log("Freeing sound memory");
    sound_bank_free();
    write_log("Freeing custom character memory");
    catalogue_free();
    write_log("Unloading datafile");
    if (game_data) {
        unload_datafile(game_data);
        game_data = nullptr;
    }
    write_log("Free buffer memory");
    main_screen_free();
    if (back_buffer) {
        destroy_bitmap(back_buffer);
        back_buffer = nullptr;
    }
    if (strip_buffer) {
        destroy_bitmap(strip_buffer);
        strip_buffer = nullptr;
    }
    write_log("Free highscore tables");
    settings_free_tables();
    write_log("Free player");
    write_log("Exiting Allegro");
    // The display and background are given back while Allegro is still running, before
    // allegro_exit ends it.
    present_give_back_display();
    background_give_back();
    allegro_exit();
}
