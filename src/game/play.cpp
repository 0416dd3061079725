#include "game/play.h"

#include <allegro.h>

#include <cstdio>

#include "content/character.h"
#include "content/character_sound.h"
#include "content/sound_bank.h"
#include "content/sound_cues.h"
#include "core/tick.h"
#include "frontend/panels.h"
#include "game/end_of_game.h"
#include "game/setup.h"
#include "persist/controls.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/window.h"
#include "render/playfield.h"
#include "render/screenshot.h"
#include "replay/after_game.h"

int32_t frame_counter = 0;
int fun_mode_hint = 0;

namespace {

constexpr int SLOW_MOTION_PERIODS = 7; // fun mode TAB: one tick per 8 timer periods
constexpr int SKIP_DRAW_EVERY = 32;    // replay skip-to-floor draws every 32nd tick
constexpr int FAST_DRAW_EVERY = 4;     // replay fast-forward draws every 4th tick

// One game on the screen: the game, how it is drawn, and what its viewer does to it.
struct Session {
    Game& game;
    PlayView view;
    Controls viewer_controls{}; // the viewer's keys during a playback
    int32_t quit = 0;           // 1 when abandoned (ESC twice, or a playback left by the viewer)
    int32_t result = 0;         // play-again flag the loop returns
    int32_t ff_speed = 0;       // replay fast-forward, nonzero while RIGHT is held
    int32_t ff_floor = 0;       // replay skip-to-floor, nonzero while skipping
    int32_t ff_target = -1;     // floor where skipping stops, -1 none
};

// The sound device's cues, an octave up for each kind of fast-forward running.
int session_cue_audible(void* context, Cue cue)
{
    (void)context;
    return sound_cue_hooks.audible && sound_cue_hooks.audible(sound_cue_hooks.context, cue);
}

void session_cue_play(void* context, Cue cue, int frequency, int pan)
{
    const Session& s = *static_cast<const Session*>(context);
    if (s.ff_speed != 0)
        frequency *= 2;
    if (s.ff_floor != 0)
        frequency *= 2;
    if (sound_cue_hooks.play)
        sound_cue_hooks.play(sound_cue_hooks.context, cue, frequency, pan);
}

void session_cue_stop(void* context, Cue cue)
{
    (void)context;
    if (sound_cue_hooks.stop)
        sound_cue_hooks.stop(sound_cue_hooks.context, cue);
}

void present(const Session& s, BITMAP* buffer)
{
    const Player& player = s.game.player;
    presentation_view = PresentationView{frame_counter, player.floor, player.x, player.y};
    present_frame(buffer);
}

// Screens the frame (three pixels of every 2x2 block black) and writes the prompt's lines on it.
void show_prompt(Session& s, const char* title, const char* const* lines, int line_count)
{
    for (int x = 0; x <= 638; x += 2)
        vline(back_buffer, x, 0, 479, 0);
    for (int y = 0; y <= 638; y += 2)
        hline(back_buffer, 0, y, 639, 0);
    textout_centre_ex(back_buffer, gd_font(gd::FONT_MENU), title, 320, 160, -1, -1);
    for (int i = 0; i < line_count; i++)
        textout_centre_ex(back_buffer, gd_font(gd::FONT_TITLE), lines[i], 320, 210 + 30 * i, -1, -1);
    present(s, back_buffer);
    cue_play(s.game, CUE_PAUSE, false, true);
}

bool pause_or_input_down()
{
    controls_poll(&player_controls, 0);
    return input_any(&player_controls) || input_pause(&player_controls);
}

// Waits for a fresh key or input after the current ones were released.
void wait_for_resume(bool esc_counts_as_held)
{
    while ((pause_or_input_down() || (esc_counts_as_held && key[KEY_ESC])) && idle_one_tick()) {
    }
    clear_keybuf();
    while (!keypressed() && !pause_or_input_down() && !key[KEY_ESC] && idle_one_tick()) {
    }
}

void pause_game(Session& s)
{
    write_log("  game paused");
    PlayState& play = s.game.play;
    const PlayState saved = play;
    static const char* const lines[] = {"Press any key to resume"};
    show_prompt(s, "Game Paused", lines, 1);
    wait_for_resume(false);
    auto pause_or_esc = [] {
        controls_poll(&player_controls, 0);
        return input_pause(&player_controls) || key[KEY_ESC];
    };
    while (pause_or_esc() && idle_one_tick()) {
    }
    play.hurry_clock = saved.hurry_clock;
    play.hud_clock = saved.hud_clock;
    write_log("  game unpaused");
}

// ESC while alive: a second ESC leaves the game, anything else resumes it.
void exit_prompt(Session& s)
{
    write_log("  game paused with esc");
    PlayState& play = s.game.play;
    const PlayState saved = play;
    static const char* const lines[] = {"Press any key to resume", "Press ESC to exit"};
    show_prompt(s, "DO YOU REALLY WANT TO EXIT?", lines, 2);
    wait_for_resume(true);
    while ((controls_poll(&player_controls, 0), input_pause(&player_controls)) && idle_one_tick()) {
    }
    if (key[KEY_ESC] && !window_close_requested()) {
        write_log("  game quit from esc pause");
        play.running = 0;
        s.quit = 1;
    }
    clear_keybuf();
    play.hurry_clock = saved.hurry_clock;
    play.hud_clock = saved.hud_clock;
    write_log("  game unpaused");
}

// The window's close button abandons the game, recorded or watched, like ESC at the exit prompt.
bool quit_on_close(Session& s)
{
    if (!window_close_requested())
        return false;
    write_log("  game quit from window close");
    s.game.play.running = 0;
    s.quit = 1;
    return true;
}

void recorded_game_keys(Session& s)
{
    if (quit_on_close(s))
        return;
    if (key[KEY_ESC]) {
        if (s.game.player.dead != 0) {
            write_log("  player quit after dying");
            s.game.play.running = 0;
        } else {
            exit_prompt(s);
        }
    }
    if (input_pause(&player_controls) && s.game.player.dead == 0)
        pause_game(s);
    quit_on_close(s); // the close button may have ended a pause
}

// SPACE during a playback: holds the picture until SPACE, RIGHT, ESC or UP; F1 still takes screenshots.
void replay_pause(Session& s)
{
    write_log("  replay paused");
    auto poll_stick = [&s] { controls_poll(&s.viewer_controls, 1); };
    while (key[KEY_SPACE] && (poll_stick(), idle_one_tick())) {
    }
    while (!key[KEY_SPACE] && !key[KEY_RIGHT] && !key[KEY_ESC] && !key[KEY_UP]) {
        poll_stick();
        if (key[KEY_F1])
            save_screenshot(back_buffer);
        if (!idle_one_tick())
            break;
    }
    while (key[KEY_SPACE] && (poll_stick(), idle_one_tick())) {
    }
    s.ff_speed = 0;
    s.ff_floor = 0;
    write_log("  replay unpaused");
}

// UP skips ahead to the next hundred floors, never closer than 10 floors to the replay's end.
void skip_to_floor(Session& ps)
{
    const Player& player = ps.game.player;
    int end_floor = ps.game.replay.record->floor;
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

void playback_keys(Session& ps)
{
    const Player& player = ps.game.player;
    if (quit_on_close(ps))
        return;
    controls_poll(&ps.viewer_controls, 0);
    if (player.dead != 0 && input_jump(&ps.viewer_controls)) {
        write_log("  quit from replay after death");
        ps.game.play.running = 0;
        ps.quit = 1;
    }
    if (key[KEY_ESC]) {
        write_log("  quit from replay");
        ps.game.play.running = 0;
        ps.quit = 1;
    }
    if (key[KEY_SPACE] && player.dead == 0) {
        replay_pause(ps);
        if (quit_on_close(ps))
            return;
    }
    if (key[KEY_RIGHT]) {
        ps.ff_speed += 1;
        ps.ff_floor = 0;
    } else {
        ps.ff_speed = 0;
    }
    skip_to_floor(ps);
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

void run_tick(Session& s)
{
    Game& game = s.game;
    tick_clock.tick_requests = 0;
    tick_clock.ticks_this_second++;
    sound_bank_adjust_music(sound_bank.game_music, options.music_volume);
    TickInput in{};
    if (game.replay.recording) {
        controls_poll(&player_controls, 0);
        in.polled = static_cast<InputBits>(player_controls.bits);
    }
    in.ticks_this_second = tick_clock.ticks_this_second.load();
    in.eye_candy = options.eye_candy;
    in.fun_mode = fun_mode != 0;
    in.praise_keys = fun_mode ? praise_keys_held() : 0;
    tick_run(game, in);
    playfield_view_tick(s.view, game);
    if (key[KEY_F1])
        save_screenshot(back_buffer);
}

// Draws the frame, shakes it when the character hit the bottom, and sleeps until the next period.
void draw_and_pace(Session& s)
{
    if (draw_shown_play_field(back_buffer, s.game, s.view))
        cycle_palette(PLAYFIELD_CYCLE_FIRST, PLAYFIELD_CYCLE_LAST);
    present(s, back_buffer);
    wait_for_tick(fun_mode && key[KEY_TAB] ? SLOW_MOTION_PERIODS : 0);
}

int draw_every(const Session& s)
{
    if (s.ff_floor)
        return SKIP_DRAW_EVERY;
    return s.ff_speed ? FAST_DRAW_EVERY : 1;
}

void begin_game(Session& s)
{
    s.viewer_controls = player_controls;
    s.game.cues = CueHooks{&s, session_cue_audible, session_cue_play, session_cue_stop};
    write_log(" setting up play data");
    tick_begin_game(s.game, tick_clock.ticks_this_second.load());
    draw_play_field(back_buffer, s.game, s.view);
    present(s, back_buffer);
    present_fade_in(game_palette, 8);
    cue_play(s.game, CUE_GREETING, false, false);
    character_music_play(character);
    write_log(" play started");
    tick_clock.tick_requests = 0;
}

// The header of a finished recording: the shown score, the floor, the best combo and who played.
void close_recording(const Player& player, Replay* r)
{
    r->score = score_shown(player);
    r->floor = player.floor;
    r->combo = player.best_combo;
    r->rejump = options.rejump;
    std::snprintf(r->player_name, sizeof r->player_name, "%s", fun_mode ? "FUNMODE" : "Gorvin");
}

// Saves the finished recording as the last game and keeps the checksum the after-game save checks the
// file against (0 when the file could not be written and read back).
void save_last_game(Game& game)
{
    Replay* r = game.replay.record;
    close_recording(game.player, r);
    last_game_checksum = 0;
    if (replay_save(REPLAY_LAST_GAME_PATH, r, game.replay.cursor + 2, 1) != 0) {
        write_log("  saving %s *** failed", REPLAY_LAST_GAME_PATH);
        message_panel("Failed to save replay.", "(replays/last_game.krp)", 0);
    } else if (Replay* back = replay_load(REPLAY_LAST_GAME_PATH)) {
        last_game_checksum = replay_checksum(r);
        replay_free(back);
    }
    if (r->floor == FUN_MODE_FLOOR && fun_mode_level == 1) {
        cue_play(game, CUE_AIGHT, false, false);
        fun_mode_hint = 1;
    }
}

// The recording's record is the session's current replay until the after-game menu replaces it.
int end_game(Session& ps)
{
    write_log(" play ended");
    ps.ff_speed = 0;
    ps.ff_floor = 0;
    fun_mode_hint = 0;
    const bool recording = ps.game.replay.recording != 0;
    const bool recorded = recording && ps.game.replay.record;
    if (recorded && !ps.quit)
        save_last_game(ps.game);
    if (!ps.quit) {
        end_of_game_screens(ps.game, ps.view);
        restore_cycled_colours();
        set_palette(game_palette);
        character_music_stop(character);
        if (recorded && !fun_mode && !window_close_requested())
            ps.result = after_game_menu();
    }
    restore_cycled_colours();
    if (recording)
        cue_play(ps.game, CUE_TRY_AGAIN, false, false);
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

int play_game(Game& game)
{
    Session s{game, PlayView{}};
    begin_game(s);
    while (game.play.running) {
        const bool was_alive = game.player.dead == 0;
        run_tick(s);
        if (was_alive && game.player.dead != 0)
            write_log("  character fell");
        if (game.replay.recording)
            recorded_game_keys(s);
        else
            playback_keys(s);
        frame_counter++;
        if (!s.quit && frame_counter % draw_every(s) == 0)
            draw_and_pace(s);
    }
    const int again = end_game(s);
    game.cues = CueHooks{}; // the session's hooks point into this call
    return again;
}
