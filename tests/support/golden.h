#pragma once
// The files tests compare against: golden replays under tests/replays/, other expected files under
// tests/golden/, and the switch that writes them again on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Path of `name` under tests/replays/ in the source tree.
inline std::string golden_replay_path(const std::string& name)
{
    return std::string(KRESTAL_SOURCE_DIR) + "/tests/replays/" + name;
}

// Path of `name` under tests/golden/ in the source tree.
inline std::string golden_file_path(const std::string& name)
{
    return std::string(KRESTAL_SOURCE_DIR) + "/tests/golden/" + name;
}

// True when KRESTAL_WRITE_GOLDEN asks for the golden files to be written again before they are compared.
// With CI set the request fails the test instead: a rewrite there would make every comparison pass and
// hide the change that moved the files.
inline bool golden_rewrite_requested()
{
    if (std::getenv("KRESTAL_WRITE_GOLDEN") == nullptr)
        return false;
    if (std::getenv("CI") != nullptr) {
        ADD_FAILURE() << "KRESTAL_WRITE_GOLDEN is refused while CI is set: golden files are written again only "
                         "by hand, and the change that moves them is reviewed";
        return false;
    }
    return true;
}
