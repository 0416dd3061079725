// Writes tower.cfg in the current folder with default settings but the given Sound and Music
// volumes and, when named, the chosen character.
// Usage: set_options SOUND MUSIC [CHARACTER]
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "persist/options.h"
#include "persist/settings.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 2;
    if (!settings_load()) return 1;
    options.sound_volume = std::atoi(argv[1]);
    options.music_volume = std::atoi(argv[2]);
    if (argc == 4) std::snprintf(options.character, sizeof options.character, "%s", argv[3]);
    return settings_save() == 0 ? 0 : 1;
}
END_OF_MAIN()
