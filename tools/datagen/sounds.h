#pragma once
// The game's sound bank (data/sfx13.dat) and the default character's sounds.
#include "pack.h"

#include <string>
#include <vector>

// Makes the 22 sounds as Ogg Vorbis files in work_dir and packs them into `out`; false on failure.
bool sounds_bank(const std::string& out, const std::string& work_dir, const std::string& dat_tool,
                 const std::string& password);
// Writes the default character's seven WAV sounds into its folder; false on failure.
bool sounds_character(const std::string& folder, const std::string& work_dir);
// Makes Pimsa's seven sounds and music in work_dir and appends them as datafile objects 16 to 23
// (jumps, greeting, pause, death, edge, music; some ready samples, some Ogg files); false on failure.
bool sounds_hopkin(const std::string& work_dir, std::vector<PackItem>& items);
