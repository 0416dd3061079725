// What the end-to-end tests read and seed in the game's own files, through the game's own code:
//   krestal_inspect krp FILE       the header of a replay file, or "invalid"
//   krestal_inspect cfg FILE       the highscore tables and the highest start floor of a tower.cfg
//   krestal_inspect cfg-low FILE   writes a tower.cfg whose tables every scoring game enters
//   krestal_inspect fun-key FILE   writes a replay that unlocks fun mode (its name in lower case)
//   krestal_inspect TOWER.CFG      the options and key bindings of a tower.cfg as "name value" lines
//   krestal_inspect TOWER.CFG name=value ...   changes those fields and saves it as the game does
//   krestal_inspect relabel FROM TO NAME SCORE COMBO FLOOR [DAY MONTH YEAR]
//                                  writes the game of replay FROM to a new file TO with another name, header
//                                  values and date (FROM's date when none is given)
//   krestal_inspect date FILE      the visible date of a replay file, or "invalid"
//   krestal_inspect seed FILE      the tower seed of a replay file, or "invalid"
//   krestal_inspect straight-tower FROM
//                                  "SECOND SEED TICKS": the first clock second from FROM at which a game
//                                  started must be for its second game to climb by holding JUMP alone (see
//                                  below), the tower seed that second game records, and how many ticks to
//                                  hold JUMP for
// Settings are loaded and saved as the game does, so run it in a scratch folder (it writes log.txt).
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "../core/core_script.h"
#include "game/end_of_game.h"
#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "persist/settings.h"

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

// Prints one value of a replay file's header, or "invalid".
template <typename Print>
int print_header_value(const char* path, Print print)
{
    Replay* r = replay_load(path);
    if (r)
        print(*r);
    else
        std::printf("invalid\n");
    replay_free(r);
    return r ? 0 : 1;
}

int print_date(const char* path)
{
    return print_header_value(path, [](const Replay& r) { std::printf("%s\n", r.date); });
}

int print_seed(const char* path)
{
    return print_header_value(path, [](const Replay& r) { std::printf("%d\n", r.seed); });
}

// The play test starts the game with its clock stopped at one second: start-up seeds rand from the
// clock and draws once, every game draws twice and builds its tower from the second draw, and a game
// nobody moves in adds no rows. So the second game of that start has a tower known in advance, and
// this picks a start whose second tower is a column of platforms straight above the character:
// holding JUMP (with ReJump) climbs it, the view is pushed past the point where the tower moves by
// itself, and the character is still alive when JUMP is let go. The test's input script holds JUMP for
// a number of ticks, starting a few ticks into the game (it sends the press once the game has
// started); standing still first changes nothing, which is checked here for up to IDLE_MAX ticks.
constexpr int HOLD_MIN = 180, HOLD_MAX = 320, IDLE_MAX = 100;

// The second game of that start; its record keeps the seed.
Game second_game;

bool climbs_straight(unsigned second, int idle)
{
    Game& game = second_game;
    std::srand(second);
    (void)std::rand(); // start-up
    for (int n = 0; n < 2; ++n) {
        // As the game's setup draws them: the sparks' seed, then the tower's.
        const int sparkle = std::rand() % TICK_SPARKLE_SEEDS;
        const int32_t seed = std::rand();
        script_end(game);
        tick_setup_recording(game, replay_create(REPLAY_CAPACITY), 1, seed, sparkle);
    }
    tick_begin_game(game, 0);
    for (int t = 0; t < idle; ++t)
        tick_run(game, script_tick_input(game, 0, 2));
    for (int t = 0; t < HOLD_MAX; ++t) {
        tick_run(game, script_tick_input(game, INPUT_JUMP, 2));
        if (game.player.dead != 0)
            return false;
        if (t == HOLD_MIN && game.tower.scroll <= SCROLL_START)
            return false;
    }
    return true;
}

int print_straight_tower(const char* from)
{
    const unsigned first = static_cast<unsigned>(std::strtoul(from, nullptr, 10));
    for (unsigned second = first; second < first + 1000000; ++second)
        if (climbs_straight(second, IDLE_MAX) && climbs_straight(second, 0)) {
            std::printf("%u %d %d\n", second, second_game.replay.record->seed, (HOLD_MIN + HOLD_MAX) / 2);
            return 0;
        }
    std::printf("none\n");
    return 1;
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

// The header values are only what a list shows: playing the file still plays the game of FROM.
int relabel(int argc, char** argv)
{
    Replay* r = replay_load(argv[2]);
    if (!r)
        return 1;
    std::snprintf(r->player_name, sizeof r->player_name, "%s", argv[4]);
    r->score = std::atoi(argv[5]);
    r->combo = std::atoi(argv[6]);
    r->floor = std::atoi(argv[7]);
    if (argc == 11) {
        std::tm day{};
        day.tm_mday = std::atoi(argv[8]);
        day.tm_mon = std::atoi(argv[9]) - 1;
        day.tm_year = std::atoi(argv[10]) - 1900;
        replay_stamp_date(r->date, day);
    }
    const int saved = replay_save(argv[3], r, r->step_count, 0);
    replay_free(r);
    return saved == 0 ? 0 : 1;
}

// The options and key bindings, by the names the tests use.
struct Field {
    const char* name;
    int32_t* value;
};
const Field FIELDS[] = {
    {"music_volume", &options.music_volume},
    {"sound_volume", &options.sound_volume},
    {"eye_candy", &options.eye_candy},
    {"rejump", &options.rejump},
    {"fullscreen", &options.fullscreen},
    {"start_floor", &options.start_floor},
    {"max_start_floor", &options.max_start_floor},
    {"key_left", &player_controls.key_left},
    {"key_right", &player_controls.key_right},
    {"key_jump", &player_controls.key_jump},
    {"key_pause", &player_controls.key_pause},
};

bool set_field(const std::string& arg)
{
    const size_t eq = arg.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string name = arg.substr(0, eq), value = arg.substr(eq + 1);
    if (name == "character") {
        std::snprintf(options.character, sizeof options.character, "%s", value.c_str());
        return true;
    }
    for (const Field& f : FIELDS)
        if (name == f.name) {
            *f.value = std::atoi(value.c_str());
            return true;
        }
    return false;
}

int print_options()
{
    for (const Field& f : FIELDS)
        std::printf("%s %d\n", f.name, *f.value);
    std::printf("character %s\n", options.character);
    return 0;
}

int set_options(int count, char** args)
{
    for (int i = 0; i < count; ++i)
        if (!set_field(args[i])) {
            std::fprintf(stderr, "krestal_inspect: unknown field %s\n", args[i]);
            return 2;
        }
    return settings_save() == 0 ? 0 : 1;
}

int load_settings(const char* path)
{
    settings_set_path(path);
    return settings_load();
}

// The commands that take one file, in the order they are tried.
struct Command {
    const char* name;
    bool settings; // reads the tower.cfg first
    int (*run)(const char* path);
};
const Command COMMANDS[] = {
    {"krp", false, print_replay},
    {"date", false, print_date},
    {"seed", false, print_seed},
    {"straight-tower", false, print_straight_tower},
    {"fun-key", false, write_fun_key},
    {"cfg", true, [](const char*) { return print_settings(); }},
    {"cfg-low", true, [](const char*) { return write_low_tables(); }},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: krestal_inspect krp|date|cfg|cfg-low|fun-key FILE, relabel ..., or TOWER.CFG [name=value ...]\n");
        return 2;
    }
    install_allegro(SYSTEM_NONE, &errno, atexit);
    if ((argc == 8 || argc == 11) && std::strcmp(argv[1], "relabel") == 0)
        return relabel(argc, argv);
    for (const Command& c : COMMANDS) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        if (argc != 3)
            return 2;
        if (c.settings && !load_settings(argv[2]))
            return 1;
        return c.run(argv[2]);
    }
    if (!load_settings(argv[1]))
        return 1;
    return argc > 2 ? set_options(argc - 2, argv + 2) : print_options();
}
