#pragma once
// Allegro started without a display in the built game folder, with what drawing a replay needs loaded.
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "game/replay_render.h"
#include "platform/log.h"

// For a suite's set-up; replay_render_close undoes it.
inline void headless_render_open()
{
    log_to_file = 0;
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    ASSERT_EQ(chdir(KRESTAL_GAME_DIR), 0);
    const char* problem = nullptr;
    ASSERT_TRUE(replay_render_open(nullptr, &problem)) << problem;
}
