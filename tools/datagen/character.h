#pragma once
// The default character, Gorvin the Trekkel: frame sheet, definition file and voice.
#include <allegro.h>

#include <string>

constexpr const char* CHARACTER_NAME = "gorvin_the_trekkel";

// Writes the 15-frame sheet and the definition file into the character folder; false on failure.
bool character_write_frames(const std::string& folder);
// Writes the seven short sounds the definition file names (WAV); false on failure.
bool character_write_sounds(const std::string& folder, const std::string& work_dir);
// A new bitmap of frame k (0..14) on transparent 0, outlined as in the sheet.
BITMAP* character_frame(int k);
