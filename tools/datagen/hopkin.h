#pragma once
// The second character, Pimsa the Hopkin: a frog-like climber that comes as one character datafile
// (palette, frames, sounds and music as ready objects).
#include <string>

constexpr const char* HOPKIN_NAME = "pimsa_the_hopkin";

// Writes the definition file and the datafile into the character folder; false on failure.
bool hopkin_write(const std::string& folder, const std::string& work_dir, const std::string& dat_tool);
