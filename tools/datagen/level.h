#pragma once
// Bringing short sounds to one loudness with their peaks held under the ceiling.
#include "synth.h"

#include <cstddef>

// Loudest 400 ms of the sound as RMS in dBFS (the whole sound when shorter).
double level_loudness(const float* samples, size_t count, int rate);
// Scales the sound to `loudness` (as measured above), then holds every peak under -2.2 dBFS by turning
// the gain down smoothly around it (a few milliseconds ahead and back).
void level_set(Wave& w, double loudness);
