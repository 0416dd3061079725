// The after-game menu and the save dialog.
#include "replay/after_game.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "frontend/menu.h"
#include "frontend/panels.h"
#include "frontend/text_entry.h"
#include "game/play.h"
#include "game/setup.h"
#include "online/leaderboard.h"
#include "persist/controls.h"
#include "persist/ini_file.h"
#include "persist/replay_file.h"
#include "persist/settings.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/window.h"

namespace {

constexpr int MENU_X = 180;
constexpr int MENU_Y = 160;
constexpr int PATH_SIZE = SAVE_TEXT_SIZE + 32; // "replays/", the file name and a new extension
constexpr char REPLAYS_FOLDER[] = "replays/";
constexpr char REPLAY_EXTENSION[] = "krp";
constexpr char FAILED_LINE[] = "Failed to save replay.";
// Defaults of a fun-mode game that ended on the hint floor.
constexpr char HINT_NAME[] = "threeletters";
constexpr char HINT_FILE_NAME[] = "whatdoyouwant";

// The dialog's picture: the panel, the title, two labels and two boxes with their texts.
constexpr int FIELD_X = 140;
constexpr int FIELD_WIDTH = 340;
constexpr int BOX_RIGHT = 480;
constexpr int NAME_Y = 220;
constexpr int FILE_NAME_Y = 260;
constexpr int COLOUR_TITLE_SHADOW = 1;
constexpr int COLOUR_BOX = 3;
constexpr int COLOUR_TEXT = 10;
constexpr int COLOUR_LABEL = 15;

// Characters that would take a saved file out of the replays folder.
constexpr char LEAVING_CHARS[] = "/\\:";

enum class DialogState { NAME, FILE_NAME, SAVING, DONE };

struct SaveDialog {
    char name[SAVE_TEXT_SIZE];
    char file_name[SAVE_TEXT_SIZE];
    DialogState state;
    int hint; // fun_mode_hint when the dialog opened
};

int ask_overwrite(const char* path)
{
    write_log("  %s exists", path);
    return message_panel("The file exists.", "Do you want to overwrite it?", 1);
}

void show_failure(const char* why)
{
    write_log("  replay not saved: %s", why);
    message_panel(FAILED_LINE, why, 0);
}

void show_saved() { message_panel("Replay saved.", nullptr, 0); }
const SaveHooks SCREEN_HOOKS = {ask_overwrite, show_failure, show_saved};

bool path_taken(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

void draw_box(int y, const char* text)
{
    rectfill(back_buffer, FIELD_X - 1, y - 1, BOX_RIGHT, y + 18, COLOUR_BOX);
    set_clip_rect(back_buffer, FIELD_X - 1, y - 1, BOX_RIGHT, y + 18);
    textout_ex(back_buffer, gd_font(gd::FONT_SMALL), text, FIELD_X, y, COLOUR_TEXT, -1);
    set_clip_rect(back_buffer, 0, 0, back_buffer->w - 1, back_buffer->h - 1);
}

void draw_dialog(const SaveDialog& d)
{
    FONT* title = gd_font(gd::FONT_TITLE);
    FONT* small = gd_font(gd::FONT_SMALL);
    stretch_sprite(back_buffer, gd_bitmap(gd::PANEL_BACKGROUND), 120, 140, 380, 200);
    textout_ex(back_buffer, title, "SAVE REPLAY", 141, 151, COLOUR_TITLE_SHADOW, -1);
    textout_ex(back_buffer, title, "SAVE REPLAY", 140, 150, -1, -1);
    textout_ex(back_buffer, small, "Your name:", FIELD_X, 205, COLOUR_LABEL, -1);
    draw_box(NAME_Y, d.name);
    textout_ex(back_buffer, small, "Filename:", FIELD_X, 245, COLOUR_LABEL, -1);
    draw_box(FILE_NAME_Y, d.file_name);
    present_frame(back_buffer);
}

int edit(char* text, int y)
{
    return text_entry(back_buffer, text, SAVE_TEXT_SIZE, FIELD_WIDTH, gd_font(gd::FONT_SMALL), FIELD_X, y,
                      COLOUR_LABEL);
}

DialogState edit_name(SaveDialog& d)
{
    return edit(d.name, NAME_Y) == TEXT_ENTRY_CANCELLED ? DialogState::DONE : DialogState::FILE_NAME;
}

DialogState edit_file_name(SaveDialog& d)
{
    // After "Temporary file not found." there is no record to take the numbers from.
    if (d.file_name[0] == 0 && d.name[0] != 0 && current_replay != nullptr) {
        after_game_default_file_name(d.name, *current_replay, d.file_name, sizeof d.file_name);
        draw_dialog(d);
    }
    switch (edit(d.file_name, FILE_NAME_Y)) {
    case TEXT_ENTRY_CANCELLED: return DialogState::DONE;
    case TEXT_ENTRY_OTHER_FIELD: return DialogState::NAME;
    default: return DialogState::SAVING;
    }
}

DialogState save(SaveDialog& d)
{
    switch (after_game_save(d.name, d.file_name, !d.hint, SCREEN_HOOKS)) {
    case SAVE_EDIT_NAME: return DialogState::NAME;
    case SAVE_EDIT_FILE_NAME: return DialogState::FILE_NAME;
    default: return DialogState::DONE;
    }
}

void run_save_dialog()
{
    SaveDialog d{};
    d.hint = fun_mode_hint;
    std::snprintf(d.name, sizeof d.name, "%s", d.hint ? HINT_NAME : last_replay_name);
    if (d.hint)
        std::snprintf(d.file_name, sizeof d.file_name, "%s", HINT_FILE_NAME);
    d.state = DialogState::NAME;
    while (d.state != DialogState::DONE && !window_close_requested()) {
        draw_dialog(d);
        switch (d.state) {
        case DialogState::NAME: d.state = edit_name(d); break;
        case DialogState::FILE_NAME: d.state = edit_file_name(d); break;
        default: d.state = save(d); break;
        }
    }
}

// The menu comes back over the picture it left, not over the taller dialog panel.
void save_dialog()
{
    write_log("  save replay selected");
    BITMAP* menu_picture = create_bitmap(back_buffer->w, back_buffer->h);
    if (menu_picture)
        blit(back_buffer, menu_picture, 0, 0, 0, 0, back_buffer->w, back_buffer->h);
    run_save_dialog();
    if (menu_picture) {
        blit(menu_picture, back_buffer, 0, 0, 0, 0, back_buffer->w, back_buffer->h);
        destroy_bitmap(menu_picture);
    }
}

// Watching runs a game of its own; the game this menu belongs to is left as it was.
void watch_last_game()
{
    write_log("  view replay selected");
    present_fade_out(8);
    free_game_character(); // the replay loads the character again
    watch_replay(REPLAY_LAST_GAME_PATH);
    set_palette(game_palette); // also when nothing could be watched: the fade left the screen black
}

bool is_file_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The temporary replay as the game wrote it, now current_replay; false after reporting why not.
bool reload_last_game(const SaveHooks& hooks)
{
    replay_free(current_replay);
    current_replay = replay_load(REPLAY_LAST_GAME_PATH);
    if (current_replay == nullptr) {
        hooks.report_failure("Temporary file not found.");
        return false;
    }
    // 0 means the game's own save failed: no file there is the one this game wrote.
    if (last_game_checksum == 0 || replay_checksum(current_replay) != last_game_checksum) {
        hooks.report_failure("Temporary file mismatch.");
        return false;
    }
    return true;
}

// --- the leaderboard ---

bool board_offered() { return leaderboard_on() && leaderboard.send_mode != INI_SEND_NEVER; }

// The leaderboard's last sending is this game's: under way, or answered.
bool sending_this_game()
{
    return leaderboard.send != BOARD_TASK_NONE && leaderboard.send_checksum == last_game_checksum;
}

// This game went to the board, in this run or an earlier one, or is on its way.
bool game_sent() { return sending_this_game() || leaderboard_was_sent(last_game_checksum); }

// The menu's item says whether the game was sent; answers are picked up while the menu runs.
void board_backdrop()
{
    leaderboard_poll();
    std::snprintf(menu_after_game_board[AFTER_GAME_BOARD_ITEM].caption, MENU_CAPTION_SIZE, "%s",
                  game_sent() ? "Sent to Leaderboard" : "Send to Leaderboard");
    after_game_backdrop();
}

// Sends last_game.krp when it is still the file this game wrote and it was not sent before.
bool send_last_game()
{
    if (game_sent() || last_game_checksum == 0)
        return false;
    Replay* written = replay_load(REPLAY_LAST_GAME_PATH);
    const bool same = written != nullptr && replay_checksum(written) == last_game_checksum;
    replay_free(written);
    return same && leaderboard_send(REPLAY_LAST_GAME_PATH, last_game_checksum);
}

bool send_answered()
{
    leaderboard_poll();
    return leaderboard.send != BOARD_TASK_WAITING;
}

// Sends the game unless it was, waits for the board's answer while the player lets it, and shows it.
void send_to_board()
{
    write_log("  send to leaderboard selected");
    if (!send_last_game() && !sending_this_game()) {
        message_panel(game_sent() ? "This game was sent already." : "The game could not be sent.", nullptr, 0);
        return;
    }
    if (!waiting_panel("Sending to the leaderboard...", send_answered))
        return;
    std::string line1, line2;
    leaderboard_answer_lines(&line1, &line2);
    message_panel(line1.c_str(), line2.empty() ? nullptr : line2.c_str(), 0);
}

} // namespace

void after_game_default_file_name(const char* name, const Replay& replay, char* out, int size)
{
    if (size <= 0)
        return;
    std::snprintf(out, size, "%s_%d_%d_%d", name, replay.score, replay.floor, replay.combo);
    for (char* c = out; *c; c++)
        if (!is_file_name_char(*c))
            *c = '_';
}

const char* after_game_file_name_refusal(const char* file_name)
{
    if (std::strpbrk(file_name, LEAVING_CHARS) != nullptr)
        return "A file name cannot hold / \\ or :";
    return nullptr;
}

void after_game_save_path(const char* file_name, char* out, int size)
{
    char with_extension[SAVE_TEXT_SIZE + sizeof REPLAY_EXTENSION];
    replace_extension(with_extension, file_name, REPLAY_EXTENSION, sizeof with_extension);
    std::snprintf(out, size, "%s%s", REPLAYS_FOLDER, with_extension);
}

SaveOutcome after_game_save(const char* name, const char* file_name, int keep_last_name, const SaveHooks& hooks)
{
    if (name[0] == 0)
        return SAVE_EDIT_NAME;
    if (file_name[0] == 0)
        return SAVE_EDIT_FILE_NAME;
    if (const char* why = after_game_file_name_refusal(file_name)) {
        hooks.report_failure(why);
        return SAVE_EDIT_FILE_NAME;
    }
    if (!reload_last_game(hooks))
        return SAVE_EDIT_NAME;
    replay_set_player_name(current_replay, name);
    char path[PATH_SIZE];
    after_game_save_path(file_name, path, sizeof path);
    if (path_taken(path) && !hooks.confirm_overwrite(path))
        return SAVE_EDIT_FILE_NAME;
    if (replay_save(path, current_replay, current_replay->step_count, 1) != 0) {
        hooks.report_failure(path);
        return SAVE_EDIT_FILE_NAME;
    }
    write_log("  replay saved as %s", path);
    // Saved over the temporary file itself: it is still this game, now under its new name and date.
    if (std::strcmp(path, REPLAY_LAST_GAME_PATH) == 0)
        last_game_checksum = current_replay->checksum;
    hooks.report_saved();
    if (keep_last_name)
        std::snprintf(last_replay_name, sizeof last_replay_name, "%s", name);
    return SAVE_DONE;
}

int after_game_menu()
{
    write_log(" replay_menu launched");
    menu_context.cursor = 0;
    const bool board = board_offered();
    if (board && leaderboard.send_mode == INI_SEND_ALWAYS)
        send_last_game();
    for (;;) {
        restore_cycled_colours();
        const int code = menu_run(board ? menu_after_game_board : menu_after_game, &menu_context, &player_controls,
                                  back_buffer, board ? board_backdrop : after_game_backdrop, MENU_X, MENU_Y);
        if (code == MC_START) {
            write_log("  play again selected");
            return 1;
        }
        if (code == MC_BACK || window_close_requested())
            return 0;
        if (code == MC_WATCH_REPLAY)
            watch_last_game();
        else if (code == MC_SAVE_REPLAY)
            save_dialog();
        else if (code == MC_SEND_BOARD)
            send_to_board();
    }
}
