#include "game/setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "content/catalogue.h"
#include "content/character.h"
#include "core/game.h"
#include "core/replay.h"
#include "persist/options.h"
#include "render/fake_data.h"

namespace {

void ignore_alert(const char*, const char*) {}

// The game folder's default character as the only catalogue entry, or a folder that does not exist.
// The tests run in a scratch folder of their own (the log goes there) that links to the characters.
class GameSetup : public ::testing::Test {
protected:
    static inline char scratch[] = "/tmp/krestal-setup-test.XXXXXX";
    static void SetUpTestSuite()
    {
        ASSERT_NE(nullptr, mkdtemp(scratch));
        ASSERT_EQ(0, chdir(scratch));
        ASSERT_EQ(0, symlink(KRESTAL_GAME_DIR "/characters", "characters"));
    }
    static void TearDownTestSuite()
    {
        unlink("characters");
        unlink("log.txt");
        rmdir(scratch);
    }
    void SetUp() override
    {
        // The drawing fixture's stand-in frames make way for the character the game loads.
        character_free(character);
        entry = CharacterEntry{};
        std::strcpy(entry.name, "gorvin_the_trekkel");
        catalogue = CharacterCatalogue{&entry, 1, 0};
        character_alert_hook = ignore_alert;
        options.start_floor = 3;
        replay_free(current_replay);
        current_replay = nullptr;
    }
    void TearDown() override
    {
        character_free(character);
        replay_free(current_replay);
        current_replay = nullptr;
        catalogue = CharacterCatalogue{};
    }
    fake_data::Fixture data;
    CharacterEntry entry;
    Game game{};
};

TEST_F(GameSetup, NewGameRecordsAndLoadsTheCharacterWithItsPalette)
{
    std::srand(99);
    clear_to_color(strip_buffer, 0); // no shade at all until the background is built
    ASSERT_EQ(1, setup_game(game));
    ASSERT_NE(nullptr, current_replay);
    EXPECT_EQ(current_replay, game.replay.record);
    EXPECT_EQ(1, game.replay.recording);
    EXPECT_EQ(200.0, game.player.x);
    EXPECT_EQ(431.0, game.player.y);
    for (BITMAP* f : character.frames)
        EXPECT_NE(nullptr, f);
    EXPECT_EQ(0, std::memcmp(game_palette, character.palette, sizeof(PALETTE)));
    // Built from the brick texture: only background shades, and more than one of them.
    int shades[256] = {};
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 640; x++)
            shades[getpixel(strip_buffer, x, y)]++;
    int used = 0, outside = 0;
    for (int i = 0; i < 256; i++) {
        used += shades[i] != 0;
        outside += (i < 16 || i > 31) ? shades[i] : 0;
    }
    EXPECT_EQ(0, outside);
    EXPECT_GT(used, 2);
    free_game_character();
    EXPECT_EQ(nullptr, character.frames[0]);
}

TEST_F(GameSetup, PlaybackOfARecordingBuildsTheSameTower)
{
    std::srand(1234);
    ASSERT_EQ(1, setup_game(game));
    TowerLayout recorded = game.tower;
    free_game_character();
    std::rand(); // whatever ran in between
    Game watched{};
    ASSERT_EQ(1, setup_game(watched));
    EXPECT_EQ(0, watched.replay.recording);
    EXPECT_EQ(0, std::memcmp(&recorded, &watched.tower, sizeof recorded));
}

TEST_F(GameSetup, WatchingRestoresTheStartFloorEvenWhenTheCharacterFails)
{
    std::strcpy(entry.name, "no_such_character");
    current_replay = replay_create(10);
    Replay* watched = current_replay;
    watch_replay(nullptr);
    EXPECT_EQ(3, options.start_floor);
    EXPECT_EQ(watched, current_replay);
    EXPECT_EQ(nullptr, character.frames[0]);

    // A new game whose character fails keeps its fresh recording and reports that it cannot start.
    replay_free(current_replay);
    current_replay = nullptr;
    EXPECT_EQ(0, setup_game(game));
    EXPECT_NE(nullptr, current_replay);
}

} // namespace
