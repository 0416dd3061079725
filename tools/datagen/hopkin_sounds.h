#pragma once
// Pimsa's voice, hops and music, made as ready samples and Ogg files for her datafile.
#include "pack.h"

#include <string>
#include <vector>

// Makes Pimsa's seven sounds and her music in work_dir and appends them as datafile objects 16 to 23
// (low, medium, high jump, greeting, pause, death, edge, music); false on failure.
bool hopkin_sounds(const std::string& work_dir, std::vector<PackItem>& items);
