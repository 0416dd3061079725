#pragma once
// The temporary folder fixture with Allegro started headless, for tests that load the game's files.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "support/temp_folder.h"

class TempDirTest : public TempFolderTest {
protected:
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }
};
