// tower.cfg as a player might hand it over: any bytes on disk. Loading must give options in their
// ranges, usable keys and terminated texts; what was loaded must survive a save and a reload
// unchanged; and the loaded tables must take a new result like real ones.
//
// Input: byte 0 picks the form of the rest. Even: the bytes of the file as they lie on disk, so the
// unpacking is fuzzed too. Odd: the unpacked content, packed here the way the game packs it, so that
// changes reach the records behind the compression (a checksum that holds, a name without its end).
#include <cstdint>
#include <cstring>

#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "persist/settings.h"
#include "scratch.h"

namespace {

struct Loaded {
    Options options;
    HighscoreTable tables[3];
    Controls controls;
    char name[LAST_REPLAY_NAME_SIZE];
};

Loaded loaded()
{
    Loaded l;
    std::memcpy(&l.options, &options, sizeof l.options);
    l.options.checksum = 0; // recomputed by every save
    l.tables[0] = *score_table;
    l.tables[1] = *floor_table;
    l.tables[2] = *combo_table;
    l.controls = player_controls;
    std::memcpy(l.name, last_replay_name, sizeof l.name);
    return l;
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

bool key_usable(int32_t code) { return code >= 1 && code < KEY_MAX; }

void check_loaded()
{
    const Options& o = options;
    fuzz::expect(o.music_volume >= 0 && o.music_volume <= 250 && o.sound_volume >= 0 && o.sound_volume <= 250,
                 "volume out of range");
    fuzz::expect(o.eye_candy >= 0 && o.eye_candy <= 2, "eye candy out of range");
    fuzz::expect(o.max_start_floor >= 0 && o.max_start_floor <= 9 && o.start_floor >= 0 &&
                     o.start_floor <= o.max_start_floor,
                 "start floor out of range");
    fuzz::expect(o.replay_sort_key >= 1 && o.replay_sort_key <= 4 && browser_sort_key == o.replay_sort_key,
                 "sort key out of range");
    fuzz::expect(terminated(o.character, sizeof o.character), "character name not terminated");
    fuzz::expect(terminated(last_replay_name, sizeof last_replay_name), "replay name not terminated");
    const Controls& c = player_controls;
    for (int32_t code : {c.key_left, c.key_right, c.key_up, c.key_down, c.key_jump, c.key_enter, c.key_pause}) {
        fuzz::expect(key_usable(code), "key code outside the key array");
        char name[KEY_NAME_SIZE];
        key_name(code, name);
        fuzz::expect(terminated(name, sizeof name), "key name not terminated");
    }
}

// A result made from the input's first bytes goes into every table the way the end of a game does it.
void enter_result(const uint8_t* data, size_t size)
{
    uint32_t value[3] = {0, 0, 0};
    std::memcpy(value, data, size < sizeof value ? size : sizeof value);
    HighscoreTable* const tables[] = {score_table, floor_table, combo_table};
    const int kinds[] = {HS_SCORE, HS_FLOOR, HS_COMBO};
    for (int i = 0; i < 3; i++) {
        if (!highscore_qualifies(tables[i], "FZZ", value[0], value[1], value[2], kinds[i]))
            continue;
        highscore_insert(tables[i], "FZZ", value[0], value[1], value[2], kinds[i]);
        highscore_sort(tables[i], kinds[i]);
    }
}

void write_settings(const uint8_t* data, size_t size)
{
    if (size == 0 || (data[0] & 1) == 0) {
        fuzz::write_file("tower.cfg", size ? data + 1 : data, size ? size - 1 : 0);
        return;
    }
    PACKFILE* file = pack_fopen("tower.cfg", "wp");
    fuzz::expect(file != nullptr, "tower.cfg cannot be written");
    pack_fwrite(data + 1, long(size - 1), file);
    pack_fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start();
    packfile_password(nullptr);
    write_settings(data, size);
    fuzz::expect(settings_load() != 0, "settings_load failed");
    check_loaded();
    enter_result(data, size);
    const Loaded before = loaded();
    fuzz::expect(settings_save() == 0, "settings_save failed");
    fuzz::expect(settings_load() != 0, "settings_load failed on a saved file");
    check_loaded();
    const Loaded after = loaded();
    fuzz::expect(std::memcmp(&before, &after, sizeof before) == 0, "a saved file reads back differently");
    return 0;
}
