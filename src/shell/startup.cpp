#include "shell/startup.h"

#include <allegro.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "build_config.h"
#include "content/catalogue.h"
#include "content/sound_bank.h"
#include "content/sound_cues.h"
#include "core/random.h"
#include "core/replay.h"
#include "frontend/main_screen.h"
#include "frontend/menu.h"
#include "game/end_of_game.h"
#include "game/setup.h"
#include "online/leaderboard.h"
#include "persist/controls.h"
#include "persist/ini_file.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "persist/settings.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/sound_device.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/shutdown.h"

int init_done = 0;
int error_reported = 0;
int progress_count = 0;
char launch_dir[1024];

namespace {

const char* board_for_run = nullptr; // --board's URL, which stands for the setting this run

void step(const char* text)
{
    write_log("%s", text);
    show_progress();
}

// Every fatal failure: log, text mode so the box is visible, then the box.
int fail(const char* log_line, const char* message)
{
    write_log("%s", log_line);
    present_give_back_display();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s", message);
    return 0;
}

// A bad command line: the message box first, then the log line; the generic message is not shown.
int fail_command_line(const char* log_line, const char* message, const char* detail)
{
    present_give_back_display();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message(message, detail);
    write_log(log_line, detail);
    error_reported = 1;
    return 0;
}

// Start-up has already made the game's folder the working directory; a replay named with a relative
// path is found where the player started the game.
void resolve_from_launch_dir(const char* arg, char* out, std::size_t size)
{
    if (arg[0] == '/' || launch_dir[0] == 0)
        std::snprintf(out, size, "%s", arg);
    else
        std::snprintf(out, size, "%s/%s", launch_dir, arg);
}

// The display options are kept for this run; a replay path, optionally followed by "-check", is loaded
// to be watched before the menu.
int read_command_line(int argc, char** argv)
{
    const CommandLine line = command_line_parse(argc, argv);
    if (!line.refused.empty())
        return fail_command_line("*** Erroneous option (%s)", "<%s>\nis not a vaild option.", line.refused.c_str());
    display_request = line.display;
    board_for_run = line.board;
    if (!line.replay)
        return 1;
    char path[2048];
    resolve_from_launch_dir(line.replay, path, sizeof path);
    write_log("Loading %s", path);
    replay_free(current_replay);
    current_replay = replay_load(path);
    if (!current_replay)
        return fail_command_line("*** Failed!", "The file\n<%s>\nis not a vaild Krestal replay.", get_filename(path));
    return 1;
}

// With the marker file the fun mode is armed; a replay of the key game, saved as funmode.krp, unlocks it.
void check_fun_mode()
{
    if (!exists(marker_file_name))
        return;
    fun_mode_level = 1;
    if (Replay* key = replay_load(REPLAY_FUN_MODE_PATH)) {
        if (key->floor == FUN_MODE_FLOOR && strcasecmp(key->player_name, FUN_MODE_NAME) == 0) {
            fun_mode_level = 2;
            fun_mode = -1;
        }
        replay_free(key);
    }
    if (fun_mode_level == 1)
        write_log("<!-- the winner spells %s -->", FUN_MODE_NAME);
}

} // namespace

void draw_progress(BITMAP* target, int n, const char* text)
{
    rect(target, 206, 238, 434, 250, 8);
    rectfill(target, 320 - 2 * n, 240, 320 + 2 * n, 248, 8);
    rectfill(target, 0, 260, 639, 270, 0);
    textout_centre_ex(target, font, text, 320, 260, 8, -1);
}

void show_progress()
{
    draw_progress(screen, progress_count, last_log_line);
    progress_count += 1;
}

int datafile_objects_seen = 0;

int progress_steps_datafile_object() { return datafile_objects_seen++ % 16 == 0; }

int progress_steps_colour_table(int position) { return position % 16 == 0; }

namespace {

// F11 and Alt+ENTER, on any screen: the other mode, in the colours the screen had.
void toggle_fullscreen()
{
    PALETTE colours;
    get_palette(colours);
    options.fullscreen = windowed ? -1 : 0;
    window_switch_mode(&options.fullscreen, set_gfx_mode);
    set_palette(colours);
}

// Windowed first; a refused window falls back to full screen and remembers it.
int set_graphics_mode(int32_t& fullscreen)
{
    if (fullscreen == 0) {
        write_log("Setting windowed mode 640x480");
        if (window_set_mode(false, set_gfx_mode)) {
            windowed = 1;
            return 1;
        }
        write_log(" *** failed");
        fullscreen = -1;
    }
    write_log("Setting fullscreen mode 640x480");
    if (!window_set_mode(true, set_gfx_mode))
        return fail(" *** failed", "Failed to set graphics mode.");
    windowed = 0;
    return 1;
}

void show_loading_screen()
{
    set_palette(desktop_palette);
    set_color(0, &black_palette[0]);
    set_display_switch_mode(SWITCH_BACKGROUND);
    clear_to_color(screen, makecol(0, 0, 0));
    textprintf_centre_ex(screen, font, 320, 200, 16, -1, ".: KRESTAL %s :.", KRESTAL_VERSION);
    textout_centre_ex(screen, font, "please wait", 320, 220, 8, -1);
}

void datafile_progress(DATAFILE*)
{
    if (progress_steps_datafile_object())
        show_progress();
}

void colour_table_progress(int pos)
{
    if (progress_steps_colour_table(pos))
        show_progress();
}

int load_game_data()
{
    step("Loading data");
    game_data = load_game_datafile(datafile_progress);
    if (!game_data)
        return fail(" *** failed", "Failed to load datafile.");
    return 1;
}

int reserve_buffers()
{
    step("Reserving memory");
    if (!create_draw_buffers())
        return fail(" *** failed", "Failed reserve memory screen buffers.");
    return 1;
}

void create_colour_tables()
{
    RGB* palette = static_cast<RGB*>(game_data[gd::PALETTE].dat);
    palette[0].r = palette[0].g = palette[0].b = 0;
    step("Creating color maps");
    create_rgb_table(&rgb_table, palette, colour_table_progress);
    rgb_map = &rgb_table;
    create_light_table(&light_table, palette, 0, 0, 0, colour_table_progress);
}

void install_devices()
{
    step("Installing timers");
    install_timers();
    step("Installing keyboard");
    install_keyboard();
    step("Installing sound");
    sound_device_hush_library();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    if (!digi_driver || digi_driver->id == DIGI_NONE)
        write_log(" no sound device: the game runs silent");
    gamepad_map_load(); // logs "Installing joystick/gamepad" and what it found
    show_progress();
}

// The player record is a plain game-wide record of the core; this step only announces it.
void initiate_player() { step("Initiating player"); }

int check_characters()
{
    step("Checking available characters");
    if (!catalogue_scan())
        return fail(" *** no characters available",
                    "No characters available.\nPlease reinstall game or add custom characters.\nRefer to readme.txt.");
    main_screen_take_catalogue();
    const CharacterEntry& chosen = catalogue.entries[catalogue.selected];
    write_log(" getting palette from <(%d) %s>", catalogue.selected, chosen.name);
    for (int i = 0; i < PAL_SIZE; ++i)
        front_palette[i] = chosen.palette[i];
    return 1;
}

void finish_start_up()
{
    step("Cleaning up");
    check_fun_mode();
    // Every text of the game is drawn with a transparent background.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(-1);
#pragma GCC diagnostic pop
    random_seed(main_screen.random, std::rand() % 2367);
    clear_bitmap(screen);
    vsync();
    set_palette(front_palette);
    init_done = 1;
}

// The world tables are asked for now, and arrive while the menu shows.
void start_leaderboard()
{
    const IniLeaderboard& settings = ini_settings.leaderboard;
    step("Starting leaderboard");
    leaderboard_start(board_for_run ? board_for_run : settings.server, settings.send, settings.ca_file);
    if (!leaderboard_on())
        write_log(" no server set");
}

} // namespace

int start_up(int argc, char** argv)
{
    init_done = 0;
    write_log("\nINIT GAME");
    packfile_password(nullptr);
    set_window_title("Krestal");
    if (!read_command_line(argc, argv))
        return 0;
    menu_init_choices();
    if (!settings_load())
        return 0;
    ini_load();
    // The command line's display is this run's; the settings keep the player's own choices.
    if (display_request.fullscreen >= 0)
        settings_fullscreen_for_run(display_request.fullscreen ? -1 : 0);
    window_scale_choice = display_request.scale >= 0 ? display_request.scale : ini_settings.display.scale;
    main_screen_take_options();
    set_color_depth(8);
    if (!set_graphics_mode(options.fullscreen))
        return 0;
    window_shut_down = shut_down;
    present_toggle_fullscreen = toggle_fullscreen;
    window_watch_close_button();
    window_publish_properties();
    show_loading_screen();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    install_devices();
    if (!reserve_buffers())
        return 0;
    build_secrets();
    datafile_objects_seen = 0;
    if (!load_game_data())
        return 0;
    initiate_player();
    create_colour_tables();
    if (!check_characters())
        return 0;
    sound_bank_progress = show_progress;
    sound_bank_load();
    sound_cues_connect();
    start_leaderboard();
    finish_start_up();
    return 1;
}
