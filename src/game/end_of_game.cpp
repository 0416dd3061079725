// After a recorded game: the highscore initials entry, the fun-mode picture and the start-floor unlock.
#include "game/end_of_game.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "core/tick.h"
#include "frontend/panels.h"
#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "persist/settings.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/window.h"
#include "render/playfield.h"

namespace {

// Delays are in ticks: a typed letter or JUMP holds off held controls for 100 ticks, and LEFT,
// RIGHT, DEL or BACKSPACE for 8.
constexpr int TYPED_DELAY = 100;
constexpr int JUMP_DELAY = 100;
constexpr int MOVE_DELAY = 8;
// The panel rises 4 pixels a tick from 480 to 180, which takes 75 ticks.
constexpr int PANEL_START_Y = 480;
constexpr int PANEL_Y = 180;
constexpr int PANEL_RISE = 4;
constexpr int LETTERS_Y = 330;
constexpr int LETTER_X[3] = {300, 320, 340};
constexpr int DONE_MARK_X = 360;
// tick_count bit 2 flips every 4 ticks, so the current letter blinks in an 8-tick cycle.
constexpr int BLINK_BIT = 4;
constexpr int SHADE_LEVEL = 100; // light level of the darkening behind the fun-mode picture and the unlock text

// The tables in the order they take the result, with the bit that marks each and its word in the title.
struct TableKind {
    HighscoreTable** table;
    int kind;
    int bit;
    const char* word;
};
// Bits 1, 2 and 4 form the qualifies mask; the table order also sets the order of the title's
// words.
const TableKind TABLES[] = {
    {&score_table, HS_SCORE, 1, "SCORE "},
    {&floor_table, HS_FLOOR, 2, " FLOOR "},
    {&combo_table, HS_COMBO, 4, " COMBO"},
};

int typed_sign(int c)
{
    if ((c >= 'A' && c <= 'Z') || c == '.' || c == '!')
        return c;
    // '@' less 32 would be a space, which is in the alphabet, so it is refused here; a typed space
    // becomes 0 and is not found either.
    if (c == '@')
        return -1;
    return c - 32; // lower-case letters to capitals
}

// Position among the signs that can be typed (not the step-back sign), or -1.
int typed_position(int sign)
{
    // The search stops before INITIALS_BACK, so the step-back sign can never be typed.
    for (int p = 0; p < INITIALS_BACK; p++)
        if (static_cast<unsigned char>(INITIALS_ALPHABET[p]) == sign)
            return p;
    return -1;
}

void step_back(InitialsEntry& e)
{
    // Resets the letter being left to '.' and moves back one; at index 0 only the letter resets,
    // and at index 3 only the index drops to 2.
    if (e.index <= 2)
        e.letters[e.index] = '.';
    if (e.index > 0)
        e.index -= 1;
}

void jump_pressed(InitialsEntry& e)
{
    // With the step-back sign under the cursor, JUMP steps back unless on the first letter;
    // otherwise it advances, and on the third letter it starts the final countdown with index 3.
    const bool back = e.cursor == INITIALS_BACK;
    if (back && e.index != 0)
        step_back(e);
    else if (!back && e.index <= 1)
        e.index += 1;
    else if (!back && e.state == INITIALS_ENTERING) {
        e.state = INITIALS_LAST;
        e.index += 1;
    }
    e.delay = JUMP_DELAY;
}

void held_controls(InitialsEntry& e, const InitialsHeld& held)
{
    if (held.bits & INPUT_RIGHT) {
        // Both ends wrap: RIGHT from the last sign goes to 0, and LEFT from 0 goes to the last.
        e.cursor = e.cursor == INITIALS_SIGNS - 1 ? 0 : e.cursor + 1;
        e.delay = MOVE_DELAY;
    }
    if (held.bits & INPUT_LEFT) {
        e.cursor = e.cursor == 0 ? INITIALS_SIGNS - 1 : e.cursor - 1;
        e.delay = MOVE_DELAY;
    }
    if (held.bits & INPUT_JUMP)
        jump_pressed(e);
    // DEL and BACKSPACE step back whatever the cursor shows, even once the countdown has begun.
    if (held.del || held.backspace) {
        step_back(e);
        e.delay = MOVE_DELAY;
    }
    if (e.delay != 0)
        e.delay -= 1;
}

} // namespace

InitialsEntry initials_start() { return InitialsEntry{{'.', '.', '.'}, 0, 0, 0, INITIALS_ENTERING}; }

void initials_type(InitialsEntry& e, int c)
{
    const int p = typed_position(typed_sign(c & 0xff));
    // Typing counts only while entering, before the third letter is in, and only for a sign in the
    // alphabet.
    if (e.state != INITIALS_ENTERING || e.index > 2 || p < 0)
        return;
    // The cursor moves to the typed sign, so the next slot starts on it: typing 'K' fills letter 0
    // and shows 'K' in letter 1 on the next tick.
    e.cursor = p;
    e.delay = TYPED_DELAY;
    e.letters[e.index] = INITIALS_ALPHABET[p];
    e.index += 1;
    // A third typed letter starts the countdown at once, without JUMP.
    if (e.index == 3)
        e.state = INITIALS_LAST;
}

void initials_tick(InitialsEntry& e, const InitialsHeld& held)
{
    // Held controls act only on a tick where the delay has already run out; otherwise the tick
    // only counts it down.
    if (e.delay != 0)
        e.delay -= 1;
    else
        held_controls(e, held);
    // Letting go lets the next press act at once; BACKSPACE held keeps stepping back every 8 ticks.
    if ((held.bits & INPUT_ANY_MASK) == 0 && !held.del && !held.backspace)
        e.delay = 0;
    // Each tick the slot being edited shows the cursor's sign; nothing is written once index is 3.
    if (e.index <= 2)
        e.letters[e.index] = INITIALS_ALPHABET[e.cursor];
    // INITIALS_ENTERING stays put; from INITIALS_LAST down, state drops by one each tick until 0,
    // which ends the loop in enter_initials.
    if (e.state <= INITIALS_LAST)
        e.state -= 1;
}

void initials_name(const InitialsEntry& e, char name[8])
{
    // Bytes 3 to 7 stay zero, so the name is terminated and FUN_MODE_NAME can be compared with
    // strcmp.
    std::memset(name, 0, 8);
    std::memcpy(name, e.letters, 3);
}

void end_of_game_title(int qualifies, char* out, int size)
{
    const char* words[3];
    for (int i = 0; i < 3; i++)
        words[i] = (qualifies & TABLES[i].bit) ? TABLES[i].word : "";
    // Example: qualifies 5 gives "SCORE " + "" + " COMBO"; snprintf cuts the title to size.
    std::snprintf(out, size, "%s%s%s", words[0], words[1], words[2]);
}

int end_of_game_unlock(int32_t max_start_floor, int32_t floor)
{
    // Example: max_start_floor 2 and floor 350 give level 3, which is returned; floor 1234 gives
    // level 12, capped at 9; max_start_floor 9 or above always gives -1.
    const int32_t level = floor / 100;
    if (max_start_floor >= level || max_start_floor > HIGHEST_START_LEVEL - 1)
        return -1;
    return level < HIGHEST_START_LEVEL ? level : HIGHEST_START_LEVEL;
}

namespace {

// The frozen game under the entry: the fall and the shake finish, the game-over panel slides away.
void draw_entry(Game& game, PlayView& view, const char* title, int panel_y)
{
    draw_play_field(back_buffer, game, view);
    FONT* heading = gd_font(gd::FONT_MENU);
    BITMAP* panel = gd_bitmap(gd::INITIALS_PANEL);
    textout_centre_ex(back_buffer, heading, title, 320, panel_y - 34, -1, -1);
    draw_sprite(back_buffer, panel, 320 - panel->w / 2, panel_y);
    // At rest this line sits at y 260; during the slide it moves twice as fast as the panel,
    // starting off screen.
    textout_centre_ex(back_buffer, heading, "Enter your initials", 320, 2 * panel_y - 100, -1, -1);
}

void present_entry(Game& game)
{
    cycle_palette(PLAYFIELD_CYCLE_FIRST, PLAYFIELD_CYCLE_LAST);
    tick_splat_step(game);
    if (game.player.shake != 0) {
        acquire_screen();
        // While shaking, the frame is blitted from a random row 0 to 7 of back_buffer, so it jumps
        // vertically; each frame uses up one unit of shake.
        blit(back_buffer, screen, 0, random_next(game.sparkle) % 8, 0, 0, 640, 480);
        release_screen();
        game.player.shake -= 1;
    } else {
        present_frame(back_buffer);
    }
    // Holding TAB skips the wait, so the entry runs as fast as it can draw.
    if (!key[KEY_TAB])
        wait_for_tick();
}

void slide_in(Game& game, PlayView& view, const char* title)
{
    // A close request stops the slide before the panel reaches PANEL_Y.
    for (int panel_y = PANEL_START_Y; panel_y > PANEL_Y && !window_close_requested();) {
        panel_y -= PANEL_RISE;
        tick_clock.tick_requests = 0;
        game.player.dead -= 16; // animate_tick adds 8 back: the game-over panel slides down
        animate_tick(game, tick_clock.ticks_this_second);
        playfield_view_tick(view, game);
        draw_entry(game, view, title, panel_y);
        present_entry(game);
    }
}

void draw_letters(const Game& game, const InitialsEntry& e)
{
    FONT* f = gd_font(gd::FONT_TITLE);
    const bool blink_on = (game.play.tick_count & BLINK_BIT) != 0;
    for (int i = 0; i < 3; i++) {
        if (i == e.index && !blink_on)
            continue;
        const char letter[2] = {e.letters[i], 0};
        textout_centre_ex(back_buffer, f, letter, LETTER_X[i], LETTERS_Y, -1, -1);
    }
    // Once all three letters are in, the done mark blinks in the same phase as the letters.
    if (e.index == 3 && blink_on)
        textout_centre_ex(back_buffer, f, "%", DONE_MARK_X, LETTERS_Y, -1, -1);
}

void entry_tick(Game& game, PlayView& view, InitialsEntry& e, const char* title)
{
    game.play.tick_count += 1;
    tick_clock.tick_requests = 0;
    animate_tick(game, tick_clock.ticks_this_second);
    playfield_view_tick(view, game);
    draw_entry(game, view, title, PANEL_Y);
    draw_letters(game, e);
    controls_poll(&player_controls, 0);
    // Typed keys are read only while entering; afterwards they stay in the buffer until something
    // clears it.
    if (e.state == INITIALS_ENTERING && keypressed())
        initials_type(e, readkey() & 0xff);
    initials_tick(
        e, InitialsHeld{static_cast<InputBits>(player_controls.bits), key[KEY_DEL] != 0, key[KEY_BACKSPACE] != 0});
    present_entry(game);
}

// Darkens the whole screen through the light table.
void shade_screen()
{
    color_map = &light_table;
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    // Fills the screen with SHADE_LEVEL through light_table in translucent mode; solid_mode
    // afterwards keeps later drawing opaque.
    rectfill(screen, 0, 0, SCREEN_W - 1, SCREEN_H - 1, SHADE_LEVEL);
    solid_mode();
}

bool input_or_esc()
{
    controls_poll(&player_controls, 0);
    return input_any(&player_controls) || key[KEY_ESC];
}

void fun_mode_picture()
{
    shade_screen();
    stretch_sprite(screen, gd_bitmap(gd::PANEL_BACKGROUND), 250, 140, 140, 100);
    draw_sprite(screen, gd_bitmap(gd::FUN_MODE_PICTURE), 267, 170);
    // This waits for the current input to be released, then for a fresh press or ESC;
    // idle_one_tick answering false ends either wait.
    while (input_or_esc() && idle_one_tick()) {
    }
    while (!input_or_esc() && idle_one_tick()) {
    }
    // Drops the key that closed the picture, so it does not reach the next screen.
    clear_keybuf();
}

bool confirm_key_down() { return key[KEY_ESC] || key[KEY_ENTER] || key[KEY_SPACE]; }

void unlock_screen(Game& game)
{
    present_fade_out(8);
    // The screen is drawn after the fade-out, so it shows only through the fade-in.
    blit(gd_bitmap(gd::BACKGROUND), screen, 0, 0, 0, 0, 640, 480);
    shade_screen();
    BITMAP* logo = gd_bitmap(gd::LOGO_FIRST);
    draw_sprite(screen, logo, 320 - logo->w / 2, 20);
    textout_centre_ex(screen, gd_font(gd::FONT_MENU), "A new start floor", 320, 300, -1, -1);
    textout_centre_ex(screen, gd_font(gd::FONT_MENU), "has been unlocked!", 320, 350, -1, -1);
    textout_centre_ex(screen, gd_font(gd::FONT_TITLE), "(Get it in the options menu)", 320, 440, -1, -1);
    cue_play(game, CUE_AIGHT, false, false);
    present_fade_in(static_cast<RGB*>(game_data[gd::PALETTE].dat), 16);
    while (confirm_key_down() && idle_one_tick()) {
    }
    while (!confirm_key_down() && idle_one_tick()) {
    }
    present_fade_out(32);
    clear_bitmap(screen);
}

int qualification(uint32_t score, uint32_t floor, uint32_t combo)
{
    int q = 0;
    for (const TableKind& t : TABLES)
        if (highscore_qualifies(*t.table, "...", score, floor, combo, t.kind))
            q |= t.bit;
    return q;
}

void enter_highscores(Game& game, PlayView& view, int qualifies, uint32_t score, uint32_t floor, uint32_t combo)
{
    char name[8];
    enter_initials(game, view, qualifies, name);
    for (const TableKind& t : TABLES) {
        if (!(qualifies & t.bit))
            continue;
        // The same name and numbers go into every qualifying table, and each table is re-sorted
        // after its insert.
        highscore_insert(*t.table, name, score, floor, combo, t.kind);
        highscore_sort(*t.table, t.kind);
    }
    // Initials are always capitals, so only the exact name from FUN_MODE_NAME at fun_mode_level 1
    // shows the picture.
    if (std::strcmp(name, FUN_MODE_NAME) == 0 && fun_mode_level == 1)
        fun_mode_picture();
    // Saving after the inserts writes the new table entries.
    settings_save();
}

} // namespace

void enter_initials(Game& game, PlayView& view, int qualifies, char name[8])
{
    write_log(" player qualified for highscore");
    char title[32];
    end_of_game_title(qualifies, title, sizeof title);
    cue_play(game, CUE_CHEER, false, false);
    slide_in(game, view, title);
    // The slide kept lowering dead, so it is reset before the entry.
    game.player.dead = 0;
    clear_keybuf(); // letters typed while the panel slid in are not taken
    write_log("  typing initials");
    InitialsEntry e = initials_start();
    // The close button takes the letters as they stand.
    while (e.state > 0 && !window_close_requested())
        entry_tick(game, view, e, title);
    initials_name(e, name);
}

void end_of_game_screens(Game& game, PlayView& view)
{
    const Player& player = game.player;
    // Playbacks and fun-mode games get none of these screens.
    if (!game.replay.recording || fun_mode)
        return;
    const uint32_t score = uint32_t(score_shown(player));
    const uint32_t floor = uint32_t(player.floor);
    const uint32_t combo = uint32_t(player.best_combo);
    const int qualifies = qualification(score, floor, combo);
    if (qualifies != 0)
        enter_highscores(game, view, qualifies, score, floor, combo);
    // The unlock is checked even when no table qualified.
    const int level = end_of_game_unlock(options.max_start_floor, player.floor);
    if (level < 0)
        return;
    options.max_start_floor = level; // saved with the settings at the next save
    // On a close request the new start floor is still kept in the options, but its screen is
    // skipped.
    if (!window_close_requested())
        unlock_screen(game);
}
