#pragma once
// The short synthesised sounds: bell, cheering, splat, footstep, menu clicks and the default
// character's three jumps.
#include "synth.h"

#include <string>

// Named effect ("ring", "splat", "cheer", "step", "menu_change", "menu_choose", "jumplo", "jumpmed",
// "jumphi"); empty for an unknown name.
Wave effects_make(const std::string& name);
