// Helper of the kill tests. `settings_saver save DIR` saves DIR/tower.cfg over and over, every save
// different from the last, until it is killed. `settings_saver check FILE` exits 0 when FILE is a
// whole tower.cfg: all 564 bytes there, the options and all three tables passing their checks.
// `settings_saver save-replay DIR` saves DIR/replays/last_game.krp the same way, each game a different
// length (up to a few hundred kilobytes), and `settings_saver check-replay FILE` exits 0 when FILE
// loads as a replay.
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
#include "persist/replay_file.h"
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

// Games of 1 to 60000 steps: a save cut short anywhere leaves a file whose length or checksum is wrong.
int save_replays_forever(const char* dir)
{
    if (chdir(dir) != 0 || (mkdir("replays", 0755) != 0 && errno != EEXIST))
        return 2;
    constexpr int32_t MOST_STEPS = 60000;
    Replay* replay = replay_create(MOST_STEPS);
    if (!replay)
        return 2;
    for (uint32_t n = 1;; ++n) {
        const int32_t steps = int32_t(n * 7919u % MOST_STEPS) + 1;
        for (int32_t i = 0; i < steps; ++i)
            replay->steps[i] = ReplayStep{uint8_t((n + uint32_t(i)) & 0x1f), int32_t(i % 9)};
        replay->score = int32_t(n);
        replay->floor = steps / 10;
        std::snprintf(replay->player_name, sizeof replay->player_name, "save %u", n);
        if (replay_save(REPLAY_LAST_GAME_PATH, replay, steps, 1) != 0)
            return 1;
    }
}

int check_replay(const char* path)
{
    Replay* replay = replay_load(path);
    if (!replay) {
        std::fprintf(stderr, "%s: does not load as a replay\n", path);
        return 1;
    }
    replay_free(replay);
    return 0;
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
        std::fprintf(stderr, "usage: settings_saver save DIR | check FILE | save-replay DIR | check-replay FILE\n");
        return 2;
    }
    install_allegro(SYSTEM_NONE, &errno, atexit);
    if (std::strcmp(argv[1], "save") == 0)
        return save_forever(argv[2]);
    if (std::strcmp(argv[1], "save-replay") == 0)
        return save_replays_forever(argv[2]);
    if (std::strcmp(argv[1], "check-replay") == 0)
        return check_replay(argv[2]);
    return check(argv[2]);
}
