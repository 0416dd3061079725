#include "persist/settings.h"

#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/bytes.h"
#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/present.h"

char last_replay_name[LAST_REPLAY_NAME_SIZE];

namespace {
const char* const DEFAULT_PATH = "tower.cfg";
const char* const TEMP_SUFFIX = ".tmp";
constexpr int CONTROLS_FIELDS = 9;
constexpr int CONTROLS_SIZE = 4 * CONTROLS_FIELDS;
static_assert(CONTROLS_SIZE == sizeof(Controls), "every field of Controls is stored");

std::string settings_path = DEFAULT_PATH;

struct StoredTable {
    HighscoreTable** table;
    const char* name; // in the log when it falls back
};
const StoredTable TABLES[] = {
    {&score_table, "score table"}, {&floor_table, "floor table"}, {&combo_table, "combo table"}};

void reset_table(HighscoreTable* table)
{
    highscore_table_reset(table, HIGHSCORE_DEFAULT_NAME, HIGHSCORE_DEFAULT_START, HIGHSCORE_DEFAULT_END);
}

bool create_tables()
{
    for (const StoredTable& t : TABLES)
        if (!*t.table)
            *t.table = highscore_table_new();
    for (const StoredTable& t : TABLES)
        if (!*t.table)
            return false;
    for (const StoredTable& t : TABLES)
        reset_table(*t.table);
    return true;
}

void encode_controls(const Controls& c, unsigned char* out)
{
    const int32_t fields[] = {c.use_joystick, c.key_left,  c.key_right, c.key_up, c.key_down,
                              c.key_jump,     c.key_enter, c.key_pause, c.bits};
    for (int i = 0; i < CONTROLS_FIELDS; i++)
        bytes_put_le32(out + 4 * i, uint32_t(fields[i]));
}

void decode_controls(Controls& c, const unsigned char* in)
{
    int32_t* const fields[] = {&c.use_joystick, &c.key_left,  &c.key_right, &c.key_up, &c.key_down,
                               &c.key_jump,     &c.key_enter, &c.key_pause, &c.bits};
    for (int i = 0; i < CONTROLS_FIELDS; i++)
        *fields[i] = int32_t(bytes_get_le32(in + 4 * i));
}

// Reads into a record's stored bytes; whatever a short file does not supply stays as it was.
// False when the file was cut short.
bool read_controls(PACKFILE* file)
{
    unsigned char stored[CONTROLS_SIZE];
    encode_controls(player_controls, stored);
    const long got = pack_fread(stored, CONTROLS_SIZE, file);
    decode_controls(player_controls, stored);
    // A code outside the key array would index past it when polled.
    controls_sanitize(&player_controls);
    return got == CONTROLS_SIZE;
}

bool read_name(PACKFILE* file)
{
    const long got = pack_fread(last_replay_name, LAST_REPLAY_NAME_SIZE, file);
    last_replay_name[LAST_REPLAY_NAME_SIZE - 1] = 0;
    return got == LAST_REPLAY_NAME_SIZE;
}

void log_fallback(const char* section) { write_log(" *** %s damaged, defaults taken", section); }

// Each section that is damaged or cut short falls back to its defaults alone, with a log line.
void read_file(PACKFILE* file)
{
    if (!options_read(&options, file))
        log_fallback("options");
    for (const StoredTable& t : TABLES)
        if (!highscore_table_read(*t.table, file)) {
            reset_table(*t.table);
            log_fallback(t.name);
        }
    if (!read_controls(file))
        log_fallback("controls");
    if (!read_name(file))
        log_fallback("replay name");
}

// This run's full screen from the command line, and the choice the file had before it.
bool run_fullscreen_set = false;
int32_t run_fullscreen = 0;
int32_t kept_fullscreen = 0;

// The options as the file keeps them: a full-screen choice the command line made for this run only
// and the player did not change is not the player's.
Options options_to_keep()
{
    Options kept = options;
    if (run_fullscreen_set && kept.fullscreen == run_fullscreen)
        kept.fullscreen = kept_fullscreen;
    return kept;
}

// Everything that goes into the file, in order.
int write_content(PACKFILE* file)
{
    Options kept = options_to_keep();
    int failed = options_write(&kept, file);
    options.replay_sort_key = kept.replay_sort_key;
    options.checksum = options_checksum(&options);
    for (const StoredTable& t : TABLES)
        failed |= highscore_table_write(*t.table, file);
    unsigned char stored[CONTROLS_SIZE];
    encode_controls(player_controls, stored);
    failed |= pack_fwrite(stored, CONTROLS_SIZE, file) != CONTROLS_SIZE;
    failed |= pack_fwrite(last_replay_name, LAST_REPLAY_NAME_SIZE, file) != LAST_REPLAY_NAME_SIZE;
    failed |= pack_ferror(file);
    return failed ? -1 : 0;
}

// The uncompressed content that write_content produces from the current records.
void expected_content(unsigned char* out)
{
    Options kept = options_to_keep();
    kept.replay_sort_key = browser_sort_key;
    kept.checksum = options_checksum(&kept);
    options_encode(&kept, out);
    out += OPTIONS_FILE_SIZE;
    for (const StoredTable& t : TABLES) {
        highscore_table_encode(*t.table, out);
        out += HIGHSCORE_TABLE_FILE_SIZE;
    }
    encode_controls(player_controls, out);
    std::memcpy(out + CONTROLS_SIZE, last_replay_name, LAST_REPLAY_NAME_SIZE);
}

// Allegro's packfiles do not report a failed flush on close, so the written file is read back.
bool file_holds(const char* path, const unsigned char* expected)
{
    PACKFILE* file = pack_fopen(path, "rp");
    if (!file)
        return false;
    unsigned char stored[SETTINGS_FILE_SIZE + 1];
    const long got = pack_fread(stored, sizeof stored, file);
    pack_fclose(file);
    return got == SETTINGS_FILE_SIZE && std::memcmp(stored, expected, SETTINGS_FILE_SIZE) == 0;
}

int write_temp(const char* temp)
{
    PACKFILE* file = pack_fopen(temp, "wp");
    if (!file)
        return -1;
    const int written = write_content(file);
    const int closed = pack_fclose(file);
    unsigned char expected[SETTINGS_FILE_SIZE];
    expected_content(expected);
    if (written == 0 && closed == 0 && file_holds(temp, expected))
        return 0;
    std::remove(temp);
    return -1;
}
} // namespace

int settings_load()
{
    run_fullscreen_set = false;
    write_log("Creating hiscore tables");
    if (!create_tables()) {
        write_log(" *** failed");
        present_give_back_display();
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        allegro_message("Failed reserve memory for highscore table.");
        return 0;
    }
    write_log("Initiating controls");
    controls_set_defaults(&player_controls);
    options_set_defaults(&options);
    options.checksum = options_checksum(&options);
    std::memset(last_replay_name, 0, sizeof last_replay_name);
    write_log("Loading config file");
    packfile_password(nullptr);
    PACKFILE* file = file_is_regular(settings_path.c_str()) ? pack_fopen(settings_path.c_str(), "rp") : nullptr;
    if (!file) {
        write_log(" *** failed");
        write_log("Resetting to default config");
        browser_sort_key = options.replay_sort_key;
        return 1;
    }
    read_file(file);
    pack_fclose(file);
    return 1;
}

int settings_save()
{
    write_log("  saving config and scores");
    packfile_password(nullptr);
    const std::string temp = settings_path + TEMP_SUFFIX;
    const bool tables_exist = score_table && floor_table && combo_table;
    if (tables_exist && write_temp(temp.c_str()) == 0) {
        // The old file is replaced in one step, so it is either all old or all new.
        if (std::rename(temp.c_str(), settings_path.c_str()) == 0)
            return 0;
        std::remove(temp.c_str());
    }
    write_log("    *** failed");
    return -1;
}

void settings_set_path(const char* path) { settings_path = path ? path : DEFAULT_PATH; }

void settings_free_tables()
{
    for (const StoredTable& t : TABLES) {
        highscore_table_free(*t.table);
        *t.table = nullptr;
    }
}

void settings_fullscreen_for_run(int32_t run_value)
{
    run_fullscreen_set = true;
    kept_fullscreen = options.fullscreen;
    run_fullscreen = run_value;
    options.fullscreen = run_value;
}
