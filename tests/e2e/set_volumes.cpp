// Writes tower.cfg in the current folder with default settings but the given Sound and Music volumes.
// Usage: set_volumes SOUND MUSIC
#include <allegro.h>

#include <cstdlib>

#include "persist/options.h"
#include "persist/settings.h"

int main(int argc, char** argv)
{
    if (argc != 3 || install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 2;
    if (!settings_load()) return 1;
    options.sound_volume = std::atoi(argv[1]);
    options.music_volume = std::atoi(argv[2]);
    return settings_save() == 0 ? 0 : 1;
}
END_OF_MAIN()
