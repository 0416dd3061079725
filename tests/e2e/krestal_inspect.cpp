// What the end-to-end tests read and seed in the game's own files, through the game's own code:
//   krestal_inspect krp FILE       the header of a replay file, or "invalid"
//   krestal_inspect cfg FILE       the highscore tables and the highest start floor of a tower.cfg
//   krestal_inspect cfg-low FILE   writes a tower.cfg whose tables every scoring game enters
//   krestal_inspect fun-key FILE   writes a replay that unlocks fun mode (its name in lower case)
// Settings are loaded and saved as the game does, so run it in a scratch folder (it writes log.txt).
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/end_of_game.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "persist/settings.h"
#include "replay/replay_file.h"

namespace {

int print_replay(const char* path)
{
    Replay* r = replay_load(path);
    if (!r) {
        std::printf("invalid\n");
        return 1;
    }
    std::printf("score %d floor %d combo %d steps %d name %s\n", r->score, r->floor, r->combo, r->step_count,
                r->player_name);
    replay_free(r);
    return 0;
}

int print_settings()
{
    const char* names[] = {"score", "floor", "combo"};
    HighscoreTable* tables[] = {score_table, floor_table, combo_table};
    for (int t = 0; t < 3; t++)
        for (const HighscoreEntry& e : tables[t]->entries)
            std::printf("%s %s %u %u %u\n", names[t], e.name, e.score, e.floor, e.combo);
    std::printf("max_start_floor %d\n", options.max_start_floor);
    return 0;
}

int write_low_tables()
{
    for (HighscoreTable* t : {score_table, floor_table, combo_table})
        highscore_table_reset(t, HIGHSCORE_DEFAULT_NAME, 5, 0); // every row scores 0
    return settings_save() == 0 ? 0 : 1;
}

int write_fun_key(const char* path)
{
    Replay* r = replay_create(2);
    r->floor = FUN_MODE_FLOOR;
    for (int i = 0; FUN_MODE_NAME[i]; i++)
        r->player_name[i] = static_cast<char>(FUN_MODE_NAME[i] - 'A' + 'a');
    r->player_name[std::strlen(FUN_MODE_NAME)] = 0;
    r->steps[0] = {INPUT_REPLAY_END, 0};
    const int saved = replay_save(path, r, 2, 1);
    replay_free(r);
    return saved == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    if (std::strcmp(argv[1], "krp") == 0)
        return print_replay(argv[2]);
    if (std::strcmp(argv[1], "fun-key") == 0)
        return write_fun_key(argv[2]);
    settings_set_path(argv[2]);
    if (!settings_load())
        return 1;
    if (std::strcmp(argv[1], "cfg") == 0)
        return print_settings();
    if (std::strcmp(argv[1], "cfg-low") == 0)
        return write_low_tables();
    return 2;
}
