#include "game/play.h"

#include <allegro.h>

#include <cstdio>

#include "content/character.h"
#include "content/character_sound.h"
#include "content/sound_bank.h"
#include "frontend/panels.h"
#include "core/player.h"
#include "core/random.h"
#include "game/setup.h"
#include "core/tick.h"
#include "persist/controls.h"
#include "persist/options.h"
#include "render/playfield.h"
#include "render/screenshot.h"
#include "core/replay.h"
#include "core/scoring.h"
#include "game/end_of_game.h"
#include "replay/after_game.h"
#include "replay/replay_file.h"
#include "shell/clock.h"
#include "shell/gamedata.h"
#include "shell/log.h"
#include "shell/window.h"

int32_t frame_counter = 0;
int fun_mode_hint = 0;

namespace {

constexpr int SLOW_MOTION_PERIODS = 7; // fun mode TAB: one tick per 8 timer periods
constexpr int SKIP_DRAW_EVERY = 32;    // replay skip-to-floor draws every 32nd tick
constexpr int FAST_DRAW_EVERY = 4;     // replay fast-forward draws every 4th tick

Controls viewer_controls; // the viewer's keys during a playback; player_controls carry the replay

void present(BITMAP* buffer)
{
    presentation_view = PresentationView{frame_counter, player.floor, player.x, player.y};
    present_frame(buffer);
}

// Screens the frame (three pixels of every 2x2 block black) and writes the prompt's lines on it.
void show_prompt(const char* title, const char* const* lines, int line_count)
{
    for (int x = 0; x <= 638; x += 2)
        vline(back_buffer, x, 0, 479, 0);
    for (int y = 0; y <= 638; y += 2)
        hline(back_buffer, 0, y, 639, 0);
    textout_centre_ex(back_buffer, gd_font(gd::FONT_MENU), title, 320, 160, -1, -1);
    for (int i = 0; i < line_count; i++)
        textout_centre_ex(back_buffer, gd_font(gd::FONT_TITLE), lines[i], 320, 210 + 30 * i, -1, -1);
    present(back_buffer);
    play_cue(CUE_PAUSE, false, true);
}

bool pause_or_input_down()
{
    controls_poll(&player_controls, 0);
    return input_any(&player_controls) || input_pause(&player_controls);
}

// Waits for a fresh key or input after the current ones were released.
void wait_for_resume(bool esc_counts_as_held)
{
    while ((pause_or_input_down() || (esc_counts_as_held && key[KEY_ESC])) && idle_one_tick()) {}
    clear_keybuf();
    while (!keypressed() && !pause_or_input_down() && !key[KEY_ESC] && idle_one_tick()) {}
}

void pause_game()
{
    write_log("  game paused");
    PlayState saved = play_state;
    static const char* const lines[] = {"Press any key to resume"};
    show_prompt("Game Paused", lines, 1);
    wait_for_resume(false);
    auto pause_or_esc = [] {
        controls_poll(&player_controls, 0);
        return input_pause(&player_controls) || key[KEY_ESC];
    };
    while (pause_or_esc() && idle_one_tick()) {}
    play_state.hurry_clock = saved.hurry_clock;
    play_state.hud_clock = saved.hud_clock;
    write_log("  game unpaused");
}

// ESC while alive: a second ESC leaves the game, anything else resumes it.
void exit_prompt()
{
    write_log("  game paused with esc");
    PlayState saved = play_state;
    static const char* const lines[] = {"Press any key to resume", "Press ESC to exit"};
    show_prompt("DO YOU REALLY WANT TO EXIT?", lines, 2);
    wait_for_resume(true);
    while ((controls_poll(&player_controls, 0), input_pause(&player_controls)) && idle_one_tick()) {}
    if (key[KEY_ESC] && !window_close_requested()) {
        write_log("  game quit from esc pause");
        play_state.running = 0;
        play_state.quit = 1;
    }
    clear_keybuf();
    play_state.hurry_clock = saved.hurry_clock;
    play_state.hud_clock = saved.hud_clock;
    write_log("  game unpaused");
}

// The window's close button abandons the game, recorded or watched, like ESC at the exit prompt.
bool quit_on_close()
{
    if (!window_close_requested())
        return false;
    write_log("  game quit from window close");
    play_state.running = 0;
    play_state.quit = 1;
    return true;
}

void recorded_game_keys()
{
    if (quit_on_close())
        return;
    if (key[KEY_ESC]) {
        if (player.dead != 0) {
            write_log("  player quit after dying");
            play_state.running = 0;
        } else {
            exit_prompt();
        }
    }
    if (input_pause(&player_controls) && player.dead == 0)
        pause_game();
    quit_on_close(); // the close button may have ended a pause
}

// SPACE during a playback: holds the picture until SPACE, RIGHT, ESC or UP; F1 still takes screenshots.
void replay_pause()
{
    write_log("  replay paused");
    auto poll_stick = [] { controls_poll(&viewer_controls, 1); };
    while (key[KEY_SPACE] && (poll_stick(), idle_one_tick())) {}
    while (!key[KEY_SPACE] && !key[KEY_RIGHT] && !key[KEY_ESC] && !key[KEY_UP]) {
        poll_stick();
        if (key[KEY_F1])
            save_screenshot(back_buffer);
        if (!idle_one_tick())
            break;
    }
    while (key[KEY_SPACE] && (poll_stick(), idle_one_tick())) {}
    play_state.ff_speed = 0;
    play_state.ff_floor = 0;
    write_log("  replay unpaused");
}

// UP skips ahead to the next hundred floors, never closer than 10 floors to the replay's end.
void skip_to_floor()
{
    PlayState& ps = play_state;
    int end_floor = current_replay->floor;
    if (key[KEY_UP]) {
        if (player.dead == 0 && player.floor < end_floor - 10) {
            ps.ff_floor += 1;
            ps.ff_speed = 0;
            int next_hundred = (player.floor + 100) / 100 * 100;
            ps.ff_target = next_hundred < end_floor - 10 ? next_hundred : end_floor - 10;
        } else {
            ps.ff_floor = 0;
            ps.ff_target = -1;
        }
    } else if (player.floor >= ps.ff_target || player.dead != 0) {
        ps.ff_floor = 0;
        ps.ff_target = -1;
    }
}

void playback_keys()
{
    PlayState& ps = play_state;
    if (quit_on_close())
        return;
    controls_poll(&viewer_controls, 0);
    if (player.dead != 0 && input_jump(&viewer_controls)) {
        write_log("  quit from replay after death");
        ps.running = 0;
        ps.quit = 1;
    }
    if (key[KEY_ESC]) {
        write_log("  quit from replay");
        ps.running = 0;
        ps.quit = 1;
    }
    if (key[KEY_SPACE] && player.dead == 0) {
        replay_pause();
        if (quit_on_close())
            return;
    }
    if (key[KEY_RIGHT]) {
        ps.ff_speed += 1;
        ps.ff_floor = 0;
    } else {
        ps.ff_speed = 0;
    }
    skip_to_floor();
}

PraiseKeys praise_keys_held()
{
    static const int keys[10] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
    PraiseKeys held = 0;
    for (int i = 0; i < 10; i++)
        if (key[keys[i]])
            held |= static_cast<PraiseKeys>(1u << i);
    return held;
}

void run_tick()
{
    tick_clock.tick_requests = 0;
    tick_clock.ticks_this_second++;
    sound_bank_adjust_music(sound_bank.game_music, options.music_volume);
    TickInput in{};
    if (replay_recording) {
        controls_poll(&player_controls, 0);
        in.polled = static_cast<InputBits>(player_controls.bits);
    }
    in.ticks_this_second = tick_clock.ticks_this_second.load();
    in.eye_candy = options.eye_candy;
    in.fun_mode = fun_mode != 0;
    in.praise_keys = fun_mode ? praise_keys_held() : 0;
    tick_run(player_controls, in);
    if (key[KEY_F1])
        save_screenshot(back_buffer);
}

// Draws the frame, shakes it when the character hit the bottom, and sleeps until the next period.
void draw_and_pace()
{
    if (draw_shown_play_field(back_buffer))
        cycle_palette(PLAYFIELD_CYCLE_FIRST, PLAYFIELD_CYCLE_LAST);
    present(back_buffer);
    wait_for_tick(fun_mode && key[KEY_TAB] ? SLOW_MOTION_PERIODS : 0);
}

int draw_every()
{
    if (play_state.ff_floor)
        return SKIP_DRAW_EVERY;
    return play_state.ff_speed ? FAST_DRAW_EVERY : 1;
}

void begin_game()
{
    viewer_controls = player_controls;
    write_log(" setting up play data");
    tick_begin_game(tick_clock.ticks_this_second.load());
    draw_play_field(back_buffer);
    present(back_buffer);
    fade_in(game_palette, 8);
    play_cue(CUE_GREETING, false, false);
    character_music_play(character);
    write_log(" play started");
    tick_clock.tick_requests = 0;
}

// The header of a finished recording: the shown score, the floor, the best combo and who played.
void close_recording(Replay* r)
{
    r->score = score_shown(player);
    r->floor = player.floor;
    r->combo = player.best_combo;
    r->rejump = options.rejump;
    std::snprintf(r->player_name, sizeof r->player_name, "%s", fun_mode ? "FUNMODE" : "Gorvin");
}

// Saves the finished recording as the last game and keeps the checksum the after-game save checks the
// file against (0 when the file could not be written and read back).
void save_last_game()
{
    Replay* r = current_replay;
    close_recording(r);
    last_game_checksum = 0;
    if (replay_save(REPLAY_LAST_GAME_PATH, r, replay_cursor + 2, 1) != 0) {
        write_log("  saving %s *** failed", REPLAY_LAST_GAME_PATH);
        message_panel("Failed to save replay.", "(replays/last_game.krp)", 0);
    } else if (Replay* back = replay_load(REPLAY_LAST_GAME_PATH)) {
        last_game_checksum = replay_checksum(r);
        replay_free(back);
    }
    if (r->floor == FUN_MODE_FLOOR && fun_mode_level == 1) {
        play_cue(CUE_AIGHT, false, false);
        fun_mode_hint = 1;
    }
}

int end_game()
{
    PlayState& ps = play_state;
    write_log(" play ended");
    ps.ff_speed = 0;
    ps.ff_floor = 0;
    fun_mode_hint = 0;
    const bool recorded = replay_recording && current_replay;
    if (recorded && !ps.quit)
        save_last_game();
    if (!ps.quit) {
        end_of_game_screens();
        restore_cycled_colours();
        set_palette(game_palette);
        character_music_stop(character);
        if (recorded && !fun_mode && !window_close_requested())
            ps.result = after_game_menu();
    }
    restore_cycled_colours();
    if (replay_recording)
        play_cue(CUE_TRY_AGAIN, false, false);
    character_music_stop(character);
    clear_bitmap(screen);
    return ps.result;
}

} // namespace

void restore_cycled_colours()
{
    // One call for the range: a windowed 8-bit screen is redrawn on every palette change.
    set_palette_range(game_palette, PLAYFIELD_CYCLE_FIRST, PLAYFIELD_CYCLE_LAST, FALSE);
}

int play_game()
{
    begin_game();
    while (play_state.running) {
        const bool was_alive = player.dead == 0;
        run_tick();
        if (was_alive && player.dead != 0)
            write_log("  character fell");
        if (replay_recording)
            recorded_game_keys();
        else
            playback_keys();
        frame_counter++;
        if (!play_state.quit && frame_counter % draw_every() == 0)
            draw_and_pace();
    }
    return end_game();
}
