// The replay browser: its loop, its keys and its frame.
#include "replay/browser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "content/sound_bank.h"
#include "frontend/panels.h"
#include "frontend/text_entry.h"
#include "online/leaderboard.h"
#include "persist/controls.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "platform/present.h"
#include "platform/window.h"

char replay_browser_directory[REPLAY_DIRECTORY_SIZE] = "replays";

namespace {

constexpr char TITLE[] = "SELECT REPLAY";
constexpr char FOLDER_PROMPT[] = "Select a new directory and press OK.";
constexpr int FOLDER_DIALOG_SIZE = 400;
constexpr int QUESTION_SIZE = 400;
constexpr char RENAME_PROMPT[] = "Enter new name:";
constexpr int RENAME_FIELD_WIDTH = 340;
constexpr int RENAME_TEXT_COLOUR = 15;
constexpr int RENAME_SHADOW_COLOUR = 1;

// Sort-key markers over the legend (object 80), by key.
struct SortMarker {
    int32_t key;
    int object;
    int dx, dy;
};
constexpr SortMarker SORT_MARKERS[] = {
    {SORT_BY_NAME, 83, 321, 274},
    {SORT_BY_SCORE, 84, 355, 274},
    {SORT_BY_COMBO, 81, 355, 286},
    {SORT_BY_FLOOR, 82, 321, 286},
};
constexpr int SORT_KEYS[][2] = {
    {KEY_N, SORT_BY_NAME}, {KEY_S, SORT_BY_SCORE}, {KEY_C, SORT_BY_COMBO}, {KEY_F, SORT_BY_FLOOR}};

struct Colours {
    int white, light, mid, dark;
};

Colours colours()
{
    return Colours{makecol(255, 255, 255), makecol(200, 200, 200), makecol(155, 155, 155), makecol(55, 55, 55)};
}

// Everything one opening of the browser works on.
struct Browser {
    Controls* controls;
    char* directory;
    ReplayList list;
    BrowserView view;
    Replay* selected;     // the valid replay under the cursor, or null
    bool reload_selected; // the cursor or the list changed since `selected` was loaded
    bool rescan;
    bool renaming; // F12 was pressed
    int joystick_delay;
    bool done;
    Replay* chosen; // handed to the caller
    bool redraw;    // something may look different since the last frame shown
    bool world;     // the list shows the leaderboard's best games instead of a folder
};

int count_of(const Browser& b) { return int(b.list.entries.size()); }

const ReplayListEntry* entry_under_cursor(const Browser& b)
{
    const int i = b.view.list_cursor;
    return i >= 0 && i < count_of(b) ? &b.list.entries[std::size_t(i)] : nullptr;
}

void drop_selected(Browser& b)
{
    replay_free(b.selected);
    b.selected = nullptr;
    b.reload_selected = true;
}

// The "World" entry leads the list of any folder; inside it, the board's best scores, from the world
// tables (names are the board's, checked and made printable when they arrived).
void list_world(Browser& b)
{
    if (!leaderboard_on())
        return;
    std::vector<ReplayListEntry>& entries = b.list.entries;
    if (!b.world) {
        entries.insert(entries.begin(), ReplayListEntry{"World", 1, 0, 0, 0, 0, REPLAY_LIST_WORLD});
        return;
    }
    entries.assign(1, ReplayListEntry{"..", 1, 1, 0, 0, 0});
    for (const WorldEntry& w : leaderboard.world.tables[0]) {
        std::string name = w.name;
        std::replace(name.begin(), name.end(), '/', '?'); // the list shows what follows a path's last '/'
        entries.push_back(ReplayListEntry{name, 0, 0, w.score, w.combo, w.floor, w.id});
    }
}

void scan(Browser& b)
{
    if (b.world)
        replay_list_clear(&b.list);
    else
        replay_list_scan(&b.list, b.directory, browser_sort_key);
    list_world(b);
    replay_browser_keep_inside(&b.view, count_of(b));
    b.rescan = false;
    b.redraw = true;
    drop_selected(b);
}

void load_selected(Browser& b)
{
    if (!b.reload_selected)
        return;
    drop_selected(b);
    const ReplayListEntry* e = entry_under_cursor(b);
    if (e && !e->is_directory && e->world_id == 0)
        b.selected = replay_load(e->path.c_str());
    b.reload_selected = false;
    b.redraw = true;
}

void key_up(Browser& b)
{
    if (replay_browser_up(&b.view, count_of(b))) {
        b.reload_selected = true;
        play_menu_change();
    }
}

void key_down(Browser& b)
{
    if (replay_browser_down(&b.view, count_of(b))) {
        b.reload_selected = true;
        play_menu_change();
    }
}

bool download_answered()
{
    leaderboard_poll();
    return leaderboard.download != BOARD_TASK_WAITING;
}

// A world game is fetched into replays/world/ and chosen when it loads as any replay file does.
void choose_world_game(Browser& b, int64_t id)
{
    if (!leaderboard_download(id) || !waiting_panel("Fetching the world game...", download_answered))
        return;
    b.chosen = leaderboard_take_download();
    b.done = b.chosen != nullptr;
    if (!b.done)
        message_panel("The world game cannot be watched.", leaderboard.download_problem.c_str(), 0);
}

// Into the "World" entry, or back out of it to the folder it was entered from.
void enter_world(Browser& b, bool world)
{
    b.world = world;
    b.view.list_cursor = b.view.first_visible = 0;
}

void key_choose(Browser& b)
{
    const ReplayListEntry* e = entry_under_cursor(b);
    if (e && (e->world_id == REPLAY_LIST_WORLD || (b.world && e->is_parent))) {
        enter_world(b, !b.world);
    } else if (e && e->world_id > 0) {
        choose_world_game(b, e->world_id);
    } else if (e && e->is_directory) {
        if (replay_browser_enter(b.directory, e->path.c_str()))
            b.view.list_cursor = b.view.first_visible = 0;
    } else if (b.selected) {
        b.chosen = b.selected;
        b.selected = nullptr;
        b.done = true;
    }
    play_menu_choose();
    b.rescan = true;
}

void key_escape(Browser& b)
{
    drop_selected(b);
    play_menu_choose();
    b.done = true;
}

void key_delete(Browser& b)
{
    const ReplayListEntry* e = entry_under_cursor(b);
    if (!b.selected || !e)
        return;
    play_menu_choose();
    char question[QUESTION_SIZE];
    std::snprintf(question, sizeof question, "Do you really want to delete '%s'?", replay_list_name(*e));
    // unlink, not remove: whatever took the file's place since the scan, a folder is never removed.
    if (message_panel(question, "WARNING: It will be gone forever.", 1))
        ::unlink(e->path.c_str());
    b.rescan = true;
}

// The thread the file selector runs on. Allegro's mouse code asks for the buttons from its timer
// thread too, which must never wait for a tick: it is the thread that makes them.
std::thread::id folder_dialog_thread;

// Allegro's file selector asks for the mouse buttons on every pass of its loop: there each pass
// waits for the next tick like every other loop of the game (so a test's input script goes on in the
// dialog too), and a close request becomes its ESC.
int folder_dialog_mouse_b()
{
    if (std::this_thread::get_id() == folder_dialog_thread)
        idle_one_tick();
    if (window_close_requested() && !keypressed())
        simulate_keypress((KEY_ESC << 8) | 27);
    return mouse_b;
}

void key_folder(Browser& b)
{
    play_menu_choose();
    drop_selected(b);
    const Colours c = colours();
    gui_fg_color = c.white;
    gui_bg_color = makecol(0, 0, 0);
    char path[REPLAY_DIRECTORY_SIZE];
    const std::size_t n = std::strlen(b.directory);
    std::snprintf(path, sizeof path, "%s%s", b.directory, n && b.directory[n - 1] == '/' ? "" : "/");
    const bool mouse = install_mouse() >= 0; // the mouse only ever serves this dialog
    int (*old_mouse_b)() = gui_mouse_b;
    int (*old_mouse_x)() = gui_mouse_x;
    int (*old_mouse_y)() = gui_mouse_y;
    folder_dialog_thread = std::this_thread::get_id();
    gui_mouse_b = folder_dialog_mouse_b;
    // The window shows the picture scaled: the desktop's pointer points, the dialog reads the picture's pixel.
    gui_mouse_x = [] { return present_picture_x(mouse_x); };
    gui_mouse_y = [] { return present_picture_y(mouse_y); };
    BITMAP* no_sprite = create_bitmap_ex(8, 1, 1);
    if (no_sprite) {
        clear_to_color(no_sprite, bitmap_mask_color(no_sprite));
        set_mouse_sprite(no_sprite);
    }
    window_show_pointer(true);
    const int ok = file_select_ex(FOLDER_PROMPT, path, "krp", sizeof path, FOLDER_DIALOG_SIZE, FOLDER_DIALOG_SIZE);
    window_show_pointer(false);
    gui_mouse_b = old_mouse_b;
    gui_mouse_x = old_mouse_x;
    gui_mouse_y = old_mouse_y;
    if (mouse)
        remove_mouse();
    set_mouse_sprite(nullptr);
    if (no_sprite)
        destroy_bitmap(no_sprite);
    // Cancelled, the folder stays: its path was only the dialog's starting point.
    if (ok)
        replay_browser_take_selection(b.directory, path);
    b.world = false;
    b.view.list_cursor = b.view.first_visible = 0;
    b.rescan = true;
}

void key_rename_on(Browser& b) { b.renaming = true; }

void draw_rename_panel(BITMAP* target)
{
    stretch_sprite(target, gd_bitmap(gd::PANEL_BACKGROUND), 120, 140, 380, 140);
    textout_ex(target, gd_font(gd::FONT_TITLE), RENAME_PROMPT, 141, 151, RENAME_SHADOW_COLOUR, -1);
    textout_ex(target, gd_font(gd::FONT_TITLE), RENAME_PROMPT, 140, 150, -1, -1);
}

// A new player name inside the file; the file keeps its own name, folder and date. The file is read
// again so nothing but the name changes, whatever happened to it since it was selected.
void rename_replay(const char* path, const char* name)
{
    Replay* r = replay_load(path);
    if (r == nullptr)
        return;
    replay_set_player_name(r, name);
    replay_save(path, r, r->step_count, 0);
    replay_free(r);
}

void key_rename(Browser& b)
{
    const ReplayListEntry* e = entry_under_cursor(b);
    if (!b.renaming || !b.selected || !e || !key[KEY_INSERT])
        return;
    draw_rename_panel(back_buffer);
    char name[REPLAY_TYPED_NAME_CHARS + 1];
    // A longer stored name is cut; the stored name always holds its NUL within its 32 bytes.
    std::snprintf(name, sizeof name, "%.*s", REPLAY_TYPED_NAME_CHARS, b.selected->player_name);
    if (text_entry(back_buffer, name, sizeof name, RENAME_FIELD_WIDTH, gd_font(gd::FONT_SMALL), 140, 220,
                   RENAME_TEXT_COLOUR) == TEXT_ENTRY_CONFIRMED)
        rename_replay(e->path.c_str(), name);
    b.rescan = true;
}

struct KeyAction {
    int scancode;
    void (*act)(Browser&);
};
constexpr KeyAction KEY_ACTIONS[] = {
    {KEY_UP, key_up},         {KEY_DOWN, key_down},  {KEY_ENTER, key_choose}, {KEY_ENTER_PAD, key_choose},
    {KEY_SPACE, key_choose},  {KEY_ESC, key_escape}, {KEY_DEL, key_delete},   {KEY_F1, key_folder},
    {KEY_F12, key_rename_on}, {KEY_F2, key_rename},
};

void read_key(Browser& b)
{
    if (!keypressed())
        return;
    b.redraw = true;
    const int scancode = readkey() >> 8;
    if (const int32_t sort_key = replay_browser_sort_key_for(scancode)) {
        browser_sort_key = sort_key;
        b.rescan = true;
        return;
    }
    for (const KeyAction& k : KEY_ACTIONS)
        if (k.scancode == scancode)
            k.act(b);
}

// A joystick walks the list by pressing the arrows and ENTER for the player.
void read_joystick(Browser& b)
{
    controls_poll(b.controls, 1);
    if (!replay_browser_joystick_step(&b.joystick_delay, input_any(b.controls)))
        return;
    if (input_down(b.controls))
        simulate_keypress(KEY_DOWN << 8);
    if (input_up(b.controls))
        simulate_keypress(KEY_UP << 8);
    if (input_jump(b.controls))
        simulate_keypress((KEY_ENTER << 8) | '\r');
}

void pass(Browser& b)
{
    leaderboard_poll();
    if (b.rescan)
        scan(b);
    load_selected(b);
    read_joystick(b);
    read_key(b);
    // Nothing on the browser's screen moves by itself: an unchanged frame is not drawn again.
    if (b.done || !b.redraw)
        return;
    replay_browser_draw(back_buffer, b.selected, b.list, b.view, BROWSER_X, BROWSER_Y);
    present_frame(back_buffer);
    b.redraw = false;
}

// --- drawing ---

void draw_frame(BITMAP* t, const Colours& c, int x, int y)
{
    draw_sprite(t, gd_bitmap(gd::PANEL_BACKGROUND), x - 15, y - 15);
    rect(t, x + 5, y + 30, x + 305, y + 300, c.white);
    rect(t, x + 295, y + 30, x + 305, y + 300, c.white);
    rect(t, x + 5, y + 310, x + 394, y + 394, c.white);
    textout_ex(t, gd_font(gd::FONT_MENU), TITLE, x + 10, y - 12, -1, -1);
    draw_sprite(t, gd_bitmap(gd::BROWSER_PICTURE), x + 310, y + 34);
    draw_sprite(t, gd_bitmap(gd::BROWSER_FRAME), x + 310, y + 190);
    draw_sprite(t, gd_bitmap(gd::BROWSER_ICON_FIRST), x + 311, y + 260);
    for (const SortMarker& m : SORT_MARKERS)
        if (m.key == browser_sort_key)
            draw_sprite(t, gd_bitmap(m.object), x + m.dx, y + m.dy);
}

void draw_thumb(BITMAP* t, const Colours& c, const BrowserView& view, int count, int x, int y)
{
    const BrowserThumb thumb = replay_browser_thumb(view, count);
    const int top = y + 32 + thumb.top;
    rectfill(t, x + 297, top, x + 303, top + thumb.height - 1, c.mid);
}

void draw_rows(BITMAP* t, const Colours& c, const ReplayList& list, const BrowserView& view, int x, int y)
{
    FONT* f = gd_font(gd::FONT_SMALL);
    const int h = text_height(f);
    for (int i = 0; i < view.visible_rows; i++) {
        const int index = view.first_visible + i;
        if (index >= int(list.entries.size()))
            break;
        const ReplayListEntry& e = list.entries[std::size_t(index)];
        // A world game's name is the board's: only the font's characters are drawn.
        const std::string shown = e.world_id > 0 ? font_printable(f, e.path) : replay_list_name(e);
        const char* name = e.is_parent ? ".. (parent directory)" : shown.c_str();
        const char marker = e.is_directory ? '}' : '{';
        const int row_y = y + 32 + i * h;
        const bool chosen = index == view.list_cursor;
        if (chosen)
            rectfill(t, x + 7, row_y, x + 293, y + 31 + (i + 1) * h, c.mid);
        set_clip_rect(t, x + 6, y + 31, x + 290, y + 299);
        textprintf_ex(t, f, x + 8, row_y,
                      chosen           ? c.dark
                      : e.is_directory ? c.light
                                       : c.white,
                      -1, chosen ? "> %c %s" : "  %c %s", marker, name);
        set_clip_rect(t, 0, 0, t->w - 1, t->h - 1);
    }
}

void draw_values(BITMAP* t, const Colours& c, const char* name, const ReplayListEntry& v, const char* date, int x,
                 int y)
{
    FONT* f = gd_font(gd::FONT_SMALL);
    set_clip_rect(t, x + 9, y + 350, x + 133, y + 393);
    textprintf_ex(t, f, x + 10, y + 350, c.white, -1, "%s", name);
    set_clip_rect(t, 0, 0, t->w - 1, t->h - 1);
    textprintf_right_ex(t, f, x + 180, y + 350, c.white, -1, "%6d", v.score);
    textprintf_right_ex(t, f, x + 230, y + 350, c.white, -1, "%4d", v.floor);
    textprintf_right_ex(t, f, x + 280, y + 350, c.white, -1, "%3d", v.combo);
    textprintf_ex(t, f, x + 300, y + 350, c.white, -1, "%s ", date);
}

void draw_information(BITMAP* t, const Colours& c, const Replay* selected, const ReplayListEntry* e, int x, int y)
{
    FONT* f = gd_font(gd::FONT_SMALL);
    set_clip_rect(t, x + 6, y + 311, x + 390, y + 393);
    textprintf_ex(t, f, x + 10, y + 315, c.white, -1, "< %s >", e ? replay_list_name(*e) : "n/a");
    set_clip_rect(t, 0, 0, t->w - 1, t->h - 1);
    textout_ex(t, f, "NAME", x + 10, y + 335, c.mid, -1);
    textout_right_ex(t, f, "SCORE", x + 180, y + 335, c.mid, -1);
    textout_right_ex(t, f, "FLOOR", x + 230, y + 335, c.mid, -1);
    textout_right_ex(t, f, "COMBO", x + 280, y + 335, c.mid, -1);
    textout_ex(t, f, "DATE ", x + 300, y + 335, c.mid, -1);
    if (selected)
        draw_values(t, c, selected->player_name,
                    ReplayListEntry{"", 0, 0, selected->score, selected->combo, selected->floor}, selected->date, x, y);
    else if (e && e->world_id > 0)
        draw_values(t, c, font_printable(f, e->path).c_str(), *e, "leaderboard", x, y);
    else
        textout_ex(t, f,
                   e && e->world_id == REPLAY_LIST_WORLD ? "The leaderboard's best games."
                   : e && e->is_directory                ? "This is a directory."
                                                         : "Not a valid Krestal replay.",
                   x + 10, y + 350, c.white, -1);
}

// `path` from the working folder, without "." and ".." and doubled slashes; "/" at the top.
std::string absolute_path(const char* path)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char cwd[2 * REPLAY_DIRECTORY_SIZE];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return std::string();
        whole = std::string(cwd) + "/" + whole;
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos)
            end = whole.size();
        const std::string part = whole.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

} // namespace

void replay_browser_draw(BITMAP* target, const Replay* selected, const ReplayList& list, const BrowserView& view, int x,
                         int y)
{
    const Colours c = colours();
    const int count = int(list.entries.size());
    draw_frame(target, c, x, y);
    draw_thumb(target, c, view, count, x, y);
    draw_rows(target, c, list, view, x, y);
    const int i = view.list_cursor;
    draw_information(target, c, selected, i >= 0 && i < count ? &list.entries[std::size_t(i)] : nullptr, x, y);
}

Replay* replay_browser(Controls* controls, char* directory)
{
    FONT* old_font = font;
    font = gd_font(gd::FONT_SMALL);
    Browser b{controls, directory, {},   {0, 0, 1}, nullptr, true, true, false, BROWSER_JOYSTICK_START,
              false,    nullptr,   true, false};
    b.view.visible_rows = std::max(1, BROWSER_LIST_HEIGHT / text_height(font));
    clear_keybuf(); // the key that opened the browser is not one of its own
    while (!b.done && !window_close_requested()) {
        tick_clock.tick_requests = 0;
        pass(b);
        if (!b.done)
            wait_for_tick();
    }
    replay_free(b.selected);
    replay_list_clear(&b.list);
    font = old_font;
    return b.chosen;
}

int replay_browser_up(BrowserView* v, int count)
{
    if (v->list_cursor > 0 && count > 0) {
        v->list_cursor--;
        v->first_visible = std::min(v->first_visible, v->list_cursor);
        return 1;
    }
    v->list_cursor = v->first_visible = 0;
    return 0;
}

int replay_browser_down(BrowserView* v, int count)
{
    if (v->list_cursor < count - 1) {
        v->list_cursor++;
        if (v->list_cursor >= v->first_visible + v->visible_rows)
            v->first_visible = v->list_cursor - v->visible_rows + 1;
        return 1;
    }
    v->list_cursor = std::max(0, count - 1);
    v->first_visible = std::max(0, count - v->visible_rows);
    return 0;
}

void replay_browser_keep_inside(BrowserView* v, int count)
{
    if (v->list_cursor < 0 || v->list_cursor >= count)
        v->list_cursor = v->first_visible = 0;
    v->first_visible = std::clamp(v->first_visible, 0, std::max(0, count - v->visible_rows));
}

BrowserThumb replay_browser_thumb(const BrowserView& v, int count)
{
    if (count <= v.visible_rows)
        return BrowserThumb{0, BROWSER_TRACK_HEIGHT};
    const double share = double(v.visible_rows) / count;
    const int height = std::max(1, int(BROWSER_TRACK_HEIGHT * share));
    // The room left by the thumb as drawn, so the last page puts it exactly at the track's end.
    const int room = BROWSER_TRACK_HEIGHT - height;
    const int top = int(std::lround(double(v.first_visible) * room / (count - v.visible_rows)));
    return BrowserThumb{std::clamp(top, 0, room), height};
}

int32_t replay_browser_sort_key_for(int scancode)
{
    for (const auto& k : SORT_KEYS)
        if (k[0] == scancode)
            return k[1];
    return 0;
}

int replay_browser_joystick_step(int* delay, int held)
{
    if (!held) {
        *delay = 0;
        return 0;
    }
    const int act = *delay == 0;
    if (act)
        *delay = BROWSER_JOYSTICK_REPEAT;
    --*delay;
    return act;
}

int replay_browser_enter(char* directory, const char* path)
{
    const std::string absolute = absolute_path(path);
    if (absolute.empty() || absolute.size() >= std::size_t(REPLAY_DIRECTORY_SIZE))
        return 0;
    std::strcpy(directory, absolute.c_str());
    return 1;
}

int replay_browser_take_selection(char* directory, const char* selected)
{
    const char* slash = std::strrchr(selected, '/');
    if (slash == nullptr || slash - selected + 1 >= REPLAY_DIRECTORY_SIZE)
        return 0;
    const std::size_t n = std::size_t(slash - selected) + 1;
    std::memcpy(directory, selected, n);
    directory[n] = 0;
    return 1;
}
