// Program entry: working directory, log, start-up, main loop, shutdown.
#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "frontend/credits.h"
#include "frontend/main_screen.h"
#include "platform/background.h"
#include "platform/folders.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/window.h"
#include "shell/mainloop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "shell/usage.h"

namespace {

char program_dir[1024];

// The working directory is the game's folder, or the player's own folder when the game is installed.
void enter_working_dir()
{
    get_executable_name(program_dir, sizeof program_dir);
    replace_filename(program_dir, program_dir, "", sizeof program_dir);
    folders_enter(program_dir);
}

void log_command_line(int argc, char** argv)
{
    write_log("Game started with the following commands:");
    for (int i = 0; i < argc; ++i)
        write_log("   %s", argv[i]);
    write_log("Working directory is:\n   %s", folders.player_dir.c_str());
}

int fail_start_up()
{
    if (!error_reported) {
        write_log("* Failed to initialize the game *");
        allegro_message("Failed to initialize the game.");
    }
    write_log("Cleaning up Allegro");
    shut_down();
    write_log("Done...");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (usage_answer(argc, argv, stdout))
        return 0;
    // Texts are single bytes: the fonts carry their own signs above 127 (the step-back sign at 0xA4).
    set_uformat(U_ASCII);
    window_prepare_identity();
    if (allegro_init() != 0) {
        std::fprintf(stderr, "krestal: cannot start: no display could be opened%s%s\n", allegro_error[0] ? ": " : "",
                     allegro_error);
        return 1;
    }
    background_take_over();
    // After allegro_init, whose handlers for these would end the program without saving anything.
    window_watch_signals();
    if (!getcwd(launch_dir, sizeof launch_dir))
        launch_dir[0] = 0;
    enter_working_dir();
    log_create();
    log_command_line(argc, argv);
    prepare_marker_file_name();
    if (!start_up(argc, argv))
        return fail_start_up();
    run_main_menu();
    if (const int number = window_signal_received())
        write_log("Signal %d (%s) received", number, strsignal(number));
    present_fade_out(16);
    write_log("\nShowing credits");
    show_credits();
    main_screen_stop_music();
    shut_down();
    write_log("\nDone...");
    return 0;
}
END_OF_MAIN()
