// Helper of the kill tests. `settings_saver save DIR` saves DIR/tower.cfg over and over, every save
// different from the last, until it is killed. `settings_saver check FILE` exits 0 when FILE is a
// whole tower.cfg: all 564 bytes there, the options and all three tables passing their checks.
#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "persist/settings.h"

namespace {

int save_forever(const char* dir)
{
    if (chdir(dir) != 0)
        return 2;
    mkdir("log.txt", 0755); // a folder in its place keeps thousands of log lines out
    settings_load();
    for (uint32_t n = 1;; ++n) {
        options.music_volume = int32_t(n % 11) * 25;
        options.max_start_floor = int32_t(n % 10);
        std::snprintf(last_replay_name, sizeof last_replay_name, "save %u", n);
        highscore_insert(score_table, "KIL", 1000 + n, n % 500, n % 40, HS_SCORE);
        highscore_sort(score_table, HS_SCORE);
        if (settings_save() != 0)
            return 1;
    }
}

int check(const char* path)
{
    packfile_password(nullptr);
    PACKFILE* file = pack_fopen(path, "rp");
    if (!file) {
        std::fprintf(stderr, "%s: cannot be opened as a packed file\n", path);
        return 1;
    }
    Options read_options;
    options_set_defaults(&read_options);
    const int options_taken = options_read(&read_options, file);
    HighscoreTable table;
    int tables_taken = 0;
    for (int i = 0; i < 3; ++i)
        tables_taken += highscore_table_read(&table, file);
    unsigned char rest[SETTINGS_FILE_SIZE];
    const long rest_size = pack_fread(rest, sizeof rest, file);
    pack_fclose(file);
    const long expected_rest = SETTINGS_FILE_SIZE - OPTIONS_FILE_SIZE - 3 * HIGHSCORE_TABLE_FILE_SIZE;
    if (options_taken != 1 || tables_taken != 3 || rest_size != expected_rest) {
        std::fprintf(stderr, "%s: options %s, %d of 3 tables whole, %ld bytes after the tables (expected %ld)\n", path,
                     options_taken ? "whole" : "damaged", tables_taken, rest_size, expected_rest);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_saver save DIR | check FILE\n");
        return 2;
    }
    install_allegro(SYSTEM_NONE, &errno, atexit);
    if (std::strcmp(argv[1], "save") == 0)
        return save_forever(argv[2]);
    return check(argv[2]);
}
