#pragma once
// The library's background work (the X11 driver reading the window's events) on a thread of the
// game's own that sleeps between its rounds, every 10 ms as the library's own thread calls it, instead
// of waking every millisecond to see whether a round is due.
//
// Takes over right after allegro_init, from the library's own manager, which it stops; the X11 driver's
// reading of its window's events goes on on the new thread, and every background function registered
// later (the sound drivers') joins it. allegro_exit stops it.
void background_take_over();
// Stops the reading of the window's events, waiting for a round that is reading them: before the
// library closes its connection to the X server (allegro_exit).
void background_give_back();
