/*
 * Prepares a game on the Allegro side. setup_game first sets up the core game, either to play back
 * current_replay or to record into a newly created replay, and then hands over to
 * setup_game_scenery. setup_game_scenery draws the tower background, loads the selected character
 * and copies its palette into game_palette. watch_game runs any setup and play pair with the start
 * floor set to 0 for both and restored afterwards, and it frees the character only when the setup
 * succeeded. game_palette, current_replay and last_game_checksum are session state shared with the
 * rest of the program.
 */
#include "game/setup.h"

#include <cstdlib>
#include <memory>

#include "content/catalogue.h"
#include "content/character.h"
#include "content/character_sound.h"
#include "content/sound_cues.h"
#include "core/replay.h"
#include "core/tick.h"
#include "game/play.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "platform/log.h"
#include "render/scenery.h"

PALETTE game_palette;
Replay* current_replay;
uint32_t last_game_checksum;

namespace {

// Frames and sounds of the catalogue's selected character; without frames the game cannot start.
int load_selected_character()
{
    // An empty catalogue or an out-of-range selection fails before the global character is
    // touched.
    if (catalogue.count <= 0 || catalogue.selected < 0 || catalogue.selected >= catalogue.count) {
        write_log(" no character to load");
        return 0;
    }
    const CharacterEntry& entry = catalogue.entries[catalogue.selected];
    write_log(" loading custom character: %s", entry.name);
    character_reset(character, entry.name, entry.from_datafile);
    if (!character_load_frames(character))
        return 0;
    character_load_sounds(character); // a character without sounds plays silently
    write_log(" cc done");
    return 1;
}

} // namespace

int setup_game(Game& game, int sparkle_seed)
{
    write_log(" init new game");
    write_log(current_replay ? " preparing to show replay" : " setting up for replay recording");
    // Any negative seed is replaced with one in 0 .. TICK_SPARKLE_SEEDS - 1.
    if (sparkle_seed < 0)
        sparkle_seed = std::rand() % TICK_SPARKLE_SEEDS;
    game.cues = sound_cue_hooks;
    if (current_replay) {
        write_log(" creating map layout");
        tick_setup_playback(game, current_replay, sparkle_seed);
    } else {
        Replay* record = replay_create(REPLAY_CAPACITY);
        if (!record)
            return 0;
        // The new record becomes current_replay before the scenery loads, so it stays current even
        // if setup_game_scenery then fails.
        current_replay = record;
        const int32_t seed = std::rand();
        write_log(" creating map layout");
        tick_setup_recording(game, record, options.rejump, seed, sparkle_seed);
    }
    return setup_game_scenery(game);
}

int setup_game_scenery(Game& game)
{
    build_tower_background(game.sparkle);
    // On failure game_palette keeps the previous game's colours.
    if (!load_selected_character())
        return 0;
    for (int i = 0; i < PAL_SIZE; i++) {
        game_palette[i].r = character.palette[i].r;
        game_palette[i].g = character.palette[i].g;
        game_palette[i].b = character.palette[i].b;
    }
    return 1;
}

void watch_replay(const char* path)
{
    if (path) {
        // Playback consumes the record's repeat counts: every viewing reads the file afresh.
        replay_free(current_replay);
        // If the load fails, current_replay is left null and the check below plays nothing.
        current_replay = replay_load(path);
        if (!current_replay)
            write_log(" cannot load replay %s", path);
    }
    if (!current_replay)
        return;
    auto game = std::make_unique<Game>();
    watch_game([&game] { return setup_game(*game); }, [&game] { play_game(*game); });
}

int watch_game(const std::function<int()>& setup, const std::function<void()>& play)
{
    int start_floor = options.start_floor;
    options.start_floor = 0; // replays do not store the start floor; they show the first graphics set
    int ready = setup();
    if (ready) {
        play();
        // The character is freed only after a successful setup; the start floor is restored in
        // both cases.
        free_game_character();
    }
    options.start_floor = start_floor;
    return ready;
}

void free_game_character()
{
    write_log(" freeing custom data");
    character_free(character);
}
