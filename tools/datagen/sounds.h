#pragma once
// The game's sound bank (data/sfx13.dat) and the default character's sounds.
#include <string>

// Makes the 22 sounds as Ogg Vorbis files in work_dir and packs them into `out`; false on failure.
bool sounds_bank(const std::string& out, const std::string& work_dir, const std::string& dat_tool,
                 const std::string& password);
// Writes the default character's seven WAV sounds into its folder; false on failure.
bool sounds_character(const std::string& folder, const std::string& work_dir);
