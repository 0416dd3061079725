#include "platform/sound_device.h"

#include <alsa/asoundlib.h>

namespace {

// ALSA reports every card it fails to find, several lines per probe, from Allegro's digital and MIDI
// drivers alike; a machine without a sound card is a normal place for the game to run.
void drop_library_error(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void sound_device_hush_library() { snd_lib_error_set_handler(drop_library_error); }
