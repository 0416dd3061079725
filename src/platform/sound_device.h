#pragma once
// The sound device as the system's sound library finds it: its complaints stay off the terminal.

// Has ALSA's library drop its own error lines ("ALSA lib confmisc.c:... cannot find card '0'") instead
// of printing them on stderr; the game logs whether it found a sound device itself. Runs before
// Allegro's sound drivers probe the cards, and holds for the rest of the run.
void sound_device_hush_library();
