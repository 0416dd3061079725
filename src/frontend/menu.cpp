// The menu engine and the static tables of every menu.
#include "frontend/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "content/sound_bank.h"
#include "frontend/panels.h"
#include "persist/controls.h"
#include "persist/options.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/window.h"

// The single context every menu run uses. Each run reads its cursor when it starts, and every step
// writes it.
Menu menu_context;

// The fields are value, min, max and step. Starting at 150 in a 0..250 range with steps of 25
// gives ten slider cells, six of them full.
MenuSlider menu_sound_slider = {150, 0, 250, 25};
MenuSlider menu_music_slider = {150, 0, 250, 25};
// Index 0 is "Lots". MC_CHOICE_NEXT stops at count - 1, so only these three names can be reached.
MenuChoice menu_eye_candy = {0, 3, {"Lots", "Some", "None"}};
// With count 2, MC_CHOICE_NEXT reaches only "Auto" and "1x" until count is raised. The names after
// the count stay unreachable.
MenuChoice menu_window_size = {0, 2, {"Auto", "1x", "2x", "3x", "4x", "5x", "6x", "7x", "8x"}};
// Zeroed: no picture, and index and last index are both 0, so DEC and INC leave it at 0 until the
// catalogue sets the maximum.
MenuPreview menu_character = {};
// Value and max both start at 0, so INC_FLOOR clamps at 0 until max is raised.
MenuRange menu_start_floor = {0, 0};

// LEFT and RIGHT on both items step the value record through menu_edit_value; JUMP on them does
// nothing (MC_NONE).
MenuItem menu_game_options[] = {
    {"Character", MC_NONE, MC_DEC_CHARACTER, MC_INC_CHARACTER, MI_PREVIEW, &menu_character},
    {"Start floor", MC_NONE, MC_DEC_FLOOR, MC_INC_FLOOR, MI_ICONS, &menu_start_floor},
    {"Back", MC_BACK, 0, 0, MI_END, nullptr},
};

// LEFT walks towards "None", RIGHT towards "Lots".
MenuItem menu_gfx_options[] = {
    {"Eye Candy", MC_NONE, MC_CHOICE_NEXT, MC_DEC, MI_CHOICE, &menu_eye_candy},
    {"Fullscreen", MC_TOGGLE, 0, 0, MI_YESNO, &options.fullscreen},
    {"Window Size", MC_NONE, MC_DEC, MC_CHOICE_NEXT, MI_CHOICE, &menu_window_size},
    {"Back", MC_BACK, 0, 0, MI_END, nullptr},
};

// Each slider moves by its step and clamps at min and max, so LEFT at 0 and RIGHT at 250 change
// nothing.
MenuItem menu_sound_options[] = {
    {"Sound", MC_NONE, MC_SLIDER_DOWN, MC_SLIDER_UP, MI_SLIDER, &menu_sound_slider},
    {"Music", MC_NONE, MC_SLIDER_DOWN, MC_SLIDER_UP, MI_SLIDER, &menu_music_slider},
    {"Back", MC_BACK, 0, 0, MI_END, nullptr},
};

// Choosing a key item captures a new key straight into the player_controls field that the item
// points at.
MenuItem menu_controls_page[] = {
    {"LEFT", MC_CAPTURE_KEY, 0, 0, MI_KEY, &player_controls.key_left},
    {"RIGHT", MC_CAPTURE_KEY, 0, 0, MI_KEY, &player_controls.key_right},
    {"JUMP", MC_CAPTURE_KEY, 0, 0, MI_KEY, &player_controls.key_jump},
    {"PAUSE", MC_CAPTURE_KEY, 0, 0, MI_KEY, &player_controls.key_pause},
    {"ReJump", MC_TOGGLE, 0, 0, MI_YESNO, &options.rejump},
    {"Back", MC_BACK, 0, 0, MI_END, nullptr},
};

// MC_SUBMENU items carry their submenu table as the value, and perform runs it with the same
// context.
MenuItem menu_options[] = {
    {"Game Options", MC_SUBMENU, 0, 0, 0, menu_game_options},
    {"GFX OPTIONS", MC_SUBMENU, 0, 0, 0, menu_gfx_options},
    {"Sound Options", MC_SUBMENU, 0, 0, 0, menu_sound_options},
    {"Controls", MC_SUBMENU, 0, 0, 0, menu_controls_page},
    {"Back", MC_BACK, 0, 0, MI_END, nullptr},
};

// Every code here except MC_SUBMENU ends menu_run and goes back to its caller; "Exit" is last, so
// ESC ends on it.
MenuItem menu_main[] = {
    {"Start Game", MC_START, 0, 0, 0, nullptr},
    {"Load Replay", MC_LOAD_REPLAY, 0, 0, 0, nullptr},
    {"Instructions", MC_INSTRUCTIONS, 0, 0, 0, nullptr},
    {"Options", MC_SUBMENU, 0, 0, 0, menu_options},
    {"Exit", MC_EXIT, 0, 0, MI_END, nullptr},
};

// "Main Menu" is last, so the first ESC moves the cursor there and a second ESC returns MC_BACK.
MenuItem menu_after_game[] = {
    {"Play Again", MC_START, 0, 0, 0, nullptr},
    {"Watch Replay", MC_WATCH_REPLAY, 0, 0, 0, nullptr},
    {"Save Replay", MC_SAVE_REPLAY, 0, 0, 0, nullptr},
    {"Main Menu", MC_BACK, 0, 0, MI_END, nullptr},
};

// "Main Menu" stays last: ESC goes there, and a second ESC must leave, never send the game.
// clang-format off
MenuItem menu_after_game_board[] = {
    {"Play Again", MC_START, 0, 0, 0, nullptr},
    {"Watch Replay", MC_WATCH_REPLAY, 0, 0, 0, nullptr},
    {"Save Replay", MC_SAVE_REPLAY, 0, 0, 0, nullptr},
    {"Send to Leaderboard", MC_SEND_BOARD, 0, 0, 0, nullptr},
    {"Main Menu", MC_BACK, 0, 0, MI_END, nullptr},
};
// clang-format on

namespace {

// The screen offsets below are added to the x the menu is drawn at.
constexpr int KEY_COLUMN = 140; // x of a key item's "(name)" right of its caption
// The x offsets of the three MI_ICONS sprites, drawn 10 pixels below the item's text line.
constexpr int ICON_COLUMNS[] = {275, 296, 312};
constexpr int PREVIEW_COLUMN = 290;
constexpr const char* FULL_CELL = "}"; // the menu font draws these as slider cells
constexpr const char* EMPTY_CELL = "{";

// Counts forward to the MI_END item, so each table must end with one; in a five-item menu the
// result is 4.
int last_index(const MenuItem* items)
{
    int c = 0;
    while (!(items[c].flags & MI_END))
        ++c;
    return c;
}

// Looks at the flags, not menu->cursor, and falls back to item 0 when no item carries MI_CURSOR.
int cursor_index(const MenuItem* items)
{
    for (int k = 0;; ++k) {
        if (items[k].flags & MI_CURSOR)
            return k;
        if (items[k].flags & MI_END)
            return 0;
    }
}

// snprintf gets only the bytes left after the current text, so an overlong result is cut short
// rather than written past MENU_TEXT_SIZE.
void append(char* out, const char* text)
{
    const size_t used = std::strlen(out);
    std::snprintf(out + used, MENU_TEXT_SIZE - used, "%s", text);
}

// Builds "caption:" followed by one cell per step of the range, full up to the value. For 150 in
// 0..250 by 25 that is six full and four empty cells.
void slider_text(const MenuItem* item, char* out)
{
    const MenuSlider* s = static_cast<const MenuSlider*>(item->value);
    std::snprintf(out, MENU_TEXT_SIZE, "%s:", item->caption);
    // A step of 0 or less would divide by zero below, so only the caption is shown.
    if (s->step <= 0)
        return;
    const int full = (s->value - s->min) / s->step;
    const int cells = (s->max - s->min) / s->step;
    for (int i = 0; i < cells; ++i)
        append(out, i < full ? FULL_CELL : EMPTY_CELL);
}

const char* choice_name(const MenuChoice* c)
{
    // Any index outside the count, the name array or a null name shows as an empty name.
    const bool known = c->index >= 0 && c->index < c->count && c->index < MENU_CHOICE_NAMES && c->names[c->index];
    return known ? c->names[c->index] : "";
}

void draw_icons(BITMAP* target, const Menu* menu, int x, int ty)
{
    // With no datafile in the context there is nothing to take sprites from, so the icons are
    // skipped.
    if (!menu->data)
        return;
    for (int i = 0; i < 3; ++i) {
        BITMAP* icon = static_cast<BITMAP*>(menu->data[menu->icon_base + i].dat);
        draw_sprite(target, icon, x + ICON_COLUMNS[i], ty + 10);
    }
}

// The preview's palette becomes the screen's and the front end's; set only when it differs, since
// a palette change makes the whole window redraw.
void show_preview(BITMAP* target, MenuPreview* p, int x, int bottom)
{
    // The picture's bottom edge sits on `bottom`, whatever its height.
    if (p->picture)
        draw_sprite(target, p->picture, x + PREVIEW_COLUMN, bottom - p->picture->h);
    PALETTE current;
    get_palette(current);
    if (std::memcmp(current, p->palette, sizeof(PALETTE)) != 0)
        set_palette(p->palette);
    get_palette(front_palette);
}

// Key items are drawn in two columns; every other kind is drawn as the single string from
// menu_item_text.
void draw_item(BITMAP* target, MenuItem* item, Menu* menu, int x, int ty)
{
    if (item->flags & MI_KEY) {
        char name[KEY_NAME_SIZE];
        key_name(*static_cast<const int32_t*>(item->value), name);
        textprintf_ex(target, menu->font, x, ty, -1, -1, "%s:", item->caption);
        textprintf_ex(target, menu->font, x + KEY_COLUMN, ty, -1, -1, "(%s)", name);
    } else {
        char text[MENU_TEXT_SIZE];
        menu_item_text(item, text);
        textout_ex(target, menu->font, text, x, ty, -1, -1);
    }
    if ((item->flags & MI_CURSOR) && menu->cursor_sprite)
        draw_sprite(target, menu->cursor_sprite, x - menu->cursor_sprite->w, ty - 8);
    if (item->flags & MI_ICONS)
        draw_icons(target, menu, x, ty);
}

// The cursor item after one reading of the controls, and the code they ask for.
int read_input(MenuItem* items, const Controls* player, const Controls* own, bool esc, int* e)
{
    // Moving up from item 0 wraps to the last item and moving down from the last wraps to 0, with
    // player and menu keys counted alike.
    const int d = *e, c = last_index(items);
    if (input_up(player) || input_up(own))
        *e = d - 1 < 0 ? c : d - 1;
    if (input_down(player) || input_down(own))
        *e = *e + 1 > c ? 0 : *e + 1;
    int result = MC_NONE;
    // The first ESC moves the cursor to the last item; only an ESC while it is already there
    // returns that item's select code.
    if (esc) {
        if (*e == c)
            result = items[c].select_code;
        else
            *e = c;
    }
    // These checks run after ESC and each overwrites result, so RIGHT beats LEFT, which beats JUMP
    // or ENTER, which beats ESC.
    if (input_jump(player) || input_jump(own) || input_enter(own))
        result = items[*e].select_code;
    if (input_left(player) || input_left(own))
        result = items[*e].left_code;
    if (input_right(player) || input_right(own))
        result = items[*e].right_code;
    return result;
}

// Writes zero into Allegro's key array so that keys already marked down stop counting as pressed.
void clear_key_array()
{
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
}

void draw_capture_prompt(const Menu* menu, const char* caption)
{
    acquire_screen();
    color_map = &light_table;
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    // Ten nested translucent bands, each shrinking by a pixel at top and bottom and drawn at a
    // level 5 lower, darken the strip from y 200 to 260.
    for (int i = 0; i < 10; ++i)
        rectfill(screen, 0, 200 + i, 639, 260 - i, 200 - 5 * i);
    solid_mode();
    textprintf_centre_ex(screen, menu->font, 320, 210, -1, -1, "press key for %s", caption);
    release_screen();
}

// Waits a tick at a time for a key; ESC or a close request keeps the binding.
void capture_key(const Menu* menu, MenuItem* item)
{
    int32_t* binding = static_cast<int32_t*>(item->value);
    draw_capture_prompt(menu, item->caption);
    // Clearing before the scan keeps a key already marked down, such as the one that chose the
    // item, from being taken at once.
    clear_key_array();
    int code = 0;
    while (!code) {
        if (keyboard_needs_poll())
            poll_keyboard();
        // ESC gives back the current binding, which ends the loop without changing it.
        code = menu_capture_scan(key, *binding);
        if (!code && window_close_requested())
            code = *binding;
        if (!code) {
            // Dropping queued ticks first makes each loop wait one full tick instead of running
            // through ticks that piled up.
            tick_clock.tick_requests = 0;
            wait_for_tick();
        }
    }
    // Cleared again so that the captured key is not read as menu input on the next pass.
    clear_key_array();
    *binding = code;
    play_menu_choose();
}

void unknown_code(int code)
{
    char line[64];
    std::snprintf(line, sizeof line, "unknown return value: %d", code);
    message_panel("handle_menu", line, 0);
}

// One running menu with what menu_run was given; a submenu runs with the same context.
struct Run {
    // The table of the running menu; a submenu gets a new Run with its own items.
    MenuItem* items;
    Menu* menu;
    Controls* player;
    BITMAP* target;
    // Called before each step to paint the background; when null the target is cleared instead.
    void (*redraw)();
    int x, y;
};

// Acts on a code the engine handles itself.
void perform(int code, const Run& run, void* value)
{
    // Value edits end here; a null value still counts as handled, so nothing reaches unknown_code.
    if (code == MC_NONE || menu_edit_value(code, value))
        return;
    if (code == MC_SUBMENU) {
        run.menu->cursor = 0;
        // The submenu's returned code goes nowhere, so its MC_BACK simply resumes this loop. This
        // menu's cursor comes back from its MI_CURSOR flag, which the submenu never touches.
        menu_run(static_cast<MenuItem*>(value), run.menu, run.player, run.target, run.redraw, run.x, run.y);
    } else if (code == MC_CAPTURE_KEY) {
        // menu_step has just set the context's cursor to the item under the cursor, which is the
        // item that chose the capture.
        capture_key(run.menu, &run.items[run.menu->cursor]);
    } else {
        unknown_code(code);
    }
}

// Judged on what the step just read: ESC sampled once a pass like the polled controls, so a press
// arriving between the step and this check cannot count as held before it was ever read.
bool anything_held(const Controls* player, const Menu* menu)
{
    return input_any(player) || input_any(menu->menu_controls) || menu->esc_down;
}

} // namespace

// Puts the whole record back, so the index also returns to 0 ("Lots").
void menu_init_choices() { menu_eye_candy = MenuChoice{0, 3, {"Lots", "Some", "None"}}; }

void menu_reset(MenuItem* items, Menu* menu, int index)
{
    for (int k = 0;; ++k) {
        items[k].flags &= ~MI_CURSOR;
        if (items[k].flags & MI_END)
            break;
    }
    // Out-of-range indexes are clamped, so a saved cursor of 7 on a three-item menu lands on item
    // 2.
    items[std::clamp(index, 0, last_index(items))].flags |= MI_CURSOR;
    menu->line_height = text_height(menu->font);
}

void menu_item_text(const MenuItem* item, char* out)
{
    const uint32_t f = item->flags;
    if (f & MI_SLIDER) {
        slider_text(item, out);
    } else if (f & MI_CHOICE) {
        std::snprintf(out, MENU_TEXT_SIZE, "%s: %s", item->caption,
                      choice_name(static_cast<const MenuChoice*>(item->value)));
    } else if (f & MI_YESNO) {
        std::snprintf(out, MENU_TEXT_SIZE, "%s: %s", item->caption,
                      *static_cast<const int32_t*>(item->value) ? "YES" : "NO");
    } else if (f & MI_KEY) {
        char name[KEY_NAME_SIZE];
        key_name(*static_cast<const int32_t*>(item->value), name);
        std::snprintf(out, MENU_TEXT_SIZE, "%s: (%s)", item->caption, name);
    } else if (f & (MI_ICONS | MI_PREVIEW)) {
        std::snprintf(out, MENU_TEXT_SIZE, "%s:", item->caption);
    } else {
        std::snprintf(out, MENU_TEXT_SIZE, "%s", item->caption);
    }
}

void menu_draw(BITMAP* target, MenuItem* items, Menu* menu, int x, int y)
{
    // Items overlap their font's height by 12 pixels. A 40-pixel font gives a 28-pixel line step.
    const int step = menu->line_height - 12;
    for (int k = 0;; ++k) {
        const int ty = y + k * step;
        draw_item(target, &items[k], menu, x, ty);
        // The preview hangs under its item: its bottom sits 10 pixels below the next item's line.
        if (items[k].flags & MI_PREVIEW)
            show_preview(target, static_cast<MenuPreview*>(items[k].value), x, y + (k + 1) * step + 10);
        // The MI_END item is drawn before the loop stops, so the last item is always shown.
        if (items[k].flags & MI_END)
            break;
    }
}

int menu_step(BITMAP* target, MenuItem* items, Menu* menu, const Controls* controls, int x, int y, void** value)
{
    const int d = cursor_index(items);
    menu_draw(target, items, menu, x, y);
    int e = d, result = MC_NONE;
    // Sampled on every step, even without controls, so the held check after this pass sees the
    // same ESC that read_input saw.
    menu->esc_down = key[KEY_ESC] != 0;
    if (controls) {
        result = read_input(items, controls, menu->menu_controls, menu->esc_down, &e);
        // The cursor flag moves and the change sound plays only when the cursor really moved.
        if (e != d) {
            items[d].flags &= ~MI_CURSOR;
            items[e].flags |= MI_CURSOR;
            play_menu_change();
        }
    }
    // The value of the item under the cursor after the move is what perform edits or enters.
    if (value)
        *value = items[e].value;
    menu->cursor = e;
    return result;
}

int menu_run(MenuItem* items, Menu* menu, Controls* player, BITMAP* target, void (*redraw)(), int x, int y)
{
    menu_reset(items, menu, menu->cursor);
    // accepted starts at 0, so the first pass only draws. Input is read from the next pass on, and
    // only once nothing is held.
    int accepted = 0, repeat = 0;
    // A control still held from the screen before (the JUMP that left a replay) is a held control
    // here too, not a new press: without this poll the first pass would judge stale bits.
    controls_poll(player, 1);
    controls_poll(menu->menu_controls, 0);
    // Dropping queued ticks keeps time spent before the menu from running several passes back to
    // back.
    tick_clock.tick_requests = 0;
    for (;;) {
        if (window_close_requested())
            return items[last_index(items)].select_code;
        if (redraw)
            redraw();
        else
            clear_bitmap(target);
        void* value = nullptr;
        // With accepted at 0 the step gets no controls: it draws and sets the value, but moves
        // nothing and returns MC_NONE.
        const int code = menu_step(target, items, menu, accepted ? player : nullptr, x, y, &value);
        present_frame(target);
        // A pass with nothing held accepts at once. Held controls are accepted again only on the
        // 40th held pass.
        accepted = menu_repeat(&repeat, anything_held(player, menu));
        controls_poll(player, 1);
        controls_poll(menu->menu_controls, 0);
        if (code != MC_NONE)
            play_menu_choose();
        // Caller codes return before perform, so a submenu's MC_BACK goes up to the perform of the
        // menu that opened it.
        if (menu_code_for_caller(code))
            return code;
        perform(code, Run{items, menu, player, target, redraw, x, y}, value);
        // While TAB is down the wait is skipped, so the menu runs as fast as it can draw.
        if (!key[KEY_TAB])
            wait_for_tick();
        tick_clock.tick_requests = 0;
    }
}

int menu_edit_value(int code, void* value)
{
    static const int EDIT_CODES[] = {MC_SLIDER_UP,   MC_SLIDER_DOWN, MC_DEC,       MC_DEC_FLOOR,    MC_DEC_CHARACTER,
                                     MC_CHOICE_NEXT, MC_TOGGLE,      MC_INC_FLOOR, MC_INC_CHARACTER};
    if (std::find(std::begin(EDIT_CODES), std::end(EDIT_CODES), code) == std::end(EDIT_CODES))
        return 0;
    if (!value)
        return 1;
    // Every record listed in the header starts with its int32 value; MenuRange, MenuPreview and
    // MenuChoice keep their limit or count in the second field.
    int32_t* field = static_cast<int32_t*>(value); // every value record starts with its int32 value
    MenuSlider* s = static_cast<MenuSlider*>(value);
    switch (code) {
    case MC_SLIDER_UP: s->value = std::min(s->max, s->value + s->step); return 1;
    case MC_SLIDER_DOWN: s->value = std::max(s->min, s->value - s->step); return 1;
    case MC_DEC:
    case MC_DEC_FLOOR:
    // The lower bound is always 0, whatever the record's own minimum; a value of 0 stays 0.
    case MC_DEC_CHARACTER: field[0] = std::max(0, field[0] - 1); return 1;
    // Stops on the last name: with count 3, index 2 stays 2.
    case MC_CHOICE_NEXT: field[0] = std::min(field[1] - 1, field[0] + 1); return 1;
    case MC_TOGGLE: field[0] = field[0] == 0 ? -1 : 0; return 1;
    case MC_INC_FLOOR:
    // The second field is inclusive: a max of 5 allows values up to 5.
    case MC_INC_CHARACTER: field[0] = std::min(field[0] + 1, field[1]); return 1;
    default: return 0;
    }
}

int menu_code_for_caller(int code)
{
    static const int CALLER_CODES[] = {MC_START,       MC_INSTRUCTIONS, MC_RETURN_105,   MC_EXIT,      MC_BACK,
                                       MC_LOAD_REPLAY, MC_SAVE_REPLAY,  MC_WATCH_REPLAY, MC_SEND_BOARD};
    return std::find(std::begin(CALLER_CODES), std::end(CALLER_CODES), code) != std::end(CALLER_CODES);
}

int menu_repeat(int* counter, int held)
{
    // Once nothing is held the counter is reset, so the next press acts on the very next pass.
    if (!held) {
        *counter = 0;
        return 1;
    }
    // The first held pass loads 40, and the 40th held pass brings it to 0 and returns 1.
    if (*counter == 0)
        *counter = MENU_REPEAT_PASSES;
    *counter -= 1;
    return *counter == 0;
}

int menu_capture_scan(const volatile char* keys, int held)
{
    int code = 0;
    // A later index overwrites an earlier one, so with several keys down the highest code wins;
    // index 0 is never scanned.
    for (int i = 1; i < KEY_MAX; ++i)
        if (keys[i])
            code = i == KEY_ESC ? held : i;
    return code;
}
