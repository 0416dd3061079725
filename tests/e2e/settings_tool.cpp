// Reads a tower.cfg as the game does and prints the options and key bindings as "name value" lines;
// with name=value arguments, changes those fields and saves the file the way the game saves it.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "persist/controls.h"
#include "persist/options.h"
#include "persist/settings.h"

namespace {

// Each entry ties one name, used both in the printed "name value" lines and in name=value
// arguments, to an int32 inside the global options or player_controls, so writing through value
// changes exactly what settings_save later writes.
struct Field {
    const char* name;
    int32_t* value;
};
const Field FIELDS[] = {
    {"music_volume", &options.music_volume},     {"sound_volume", &options.sound_volume},
    {"eye_candy", &options.eye_candy},           {"rejump", &options.rejump},
    {"fullscreen", &options.fullscreen},         {"start_floor", &options.start_floor},
    {"max_start_floor", &options.max_start_floor}, {"key_left", &player_controls.key_left},
    {"key_right", &player_controls.key_right},   {"key_jump", &player_controls.key_jump},
    {"key_pause", &player_controls.key_pause},
};

// Splits at the first '=', so "music_volume=5=6" gives the value "5=6", which atoi reads as 5, and
// a value that is not a number stores 0. The character is copied separately because it is text,
// cut to fit its array. No '=' or an unknown name returns false.
bool set_field(const std::string& arg)
{
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: settings_tool TOWER.CFG [name=value ...]\n");
        return 2;
    }
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    // The path is set before loading so that the later save writes back to the same file.
    settings_set_path(argv[1]);
    if (!settings_load()) return 1;
    if (argc > 2) {
        // Fields are applied in argument order and saved only if every one is known; an unknown
        // field exits with 2 and nothing is written.
        for (int i = 2; i < argc; ++i)
            if (!set_field(argv[i])) {
                std::fprintf(stderr, "settings_tool: unknown field %s\n", argv[i]);
                return 2;
            }
        return settings_save() == 0 ? 0 : 1;
    }
    for (const Field& f : FIELDS) std::printf("%s %d\n", f.name, *f.value);
    std::printf("character %s\n", options.character);
    return 0;
}
