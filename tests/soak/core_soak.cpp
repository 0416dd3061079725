// Soak of the deterministic core: many whole games by the scripted player, each recorded and then
// re-simulated from its record alone, with other eye candy and no sound, compared tick by tick.
// KRESTAL_SOAK_GAMES sets the number of games (1000 by default).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core_script.h"

namespace {

// 20 minutes of play. The bot falls long before in most games, but a bot that never climbs past the
// start never makes the tower move, and such a game lasts forever; it is compared up to here.
constexpr int MAX_TICKS = 60000;

// FNV-1a over the state a replay must reproduce: the character, the tower and the loop's clocks.
uint64_t digest(const Game& game)
{
    const PlayState& play_state = game.play;
    const int32_t clocks[] = {play_state.running,     play_state.tick_count,  play_state.scroll_speed,
                              play_state.hurry_index, play_state.hurry_clock, play_state.hud_clock,
                              play_state.tick_scroll, play_state.milestone,   play_state.fall_clock};
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    mix(&game.player, sizeof game.player);
    mix(&game.tower, sizeof game.tower);
    mix(clocks, sizeof clocks);
    return h;
}

int audible(void*, Cue) { return 1; }
void heard(void*, Cue, int, int) {}
int silent(void*, Cue) { return 0; }

struct Recorded {
    std::vector<uint64_t> digests; // one per tick
    Replay* record;
    int floor;
};

Recorded record_game(Game& g, int game)
{
    g.cues = {nullptr, audible, heard, nullptr};
    script_begin_recording(g, unsigned(game) * 7919u + 1u, game % 2);
    ScriptBot bot{uint32_t(game) * 2654435761u + 17u};
    Recorded r{{}, nullptr, 0};
    while (g.player.dead < 300 && int(r.digests.size()) < MAX_TICKS) {
        tick_run(g, script_tick_input(g, script_bot_input(g, bot), game % 3));
        r.digests.push_back(digest(g));
    }
    r.record = script_copy_replay(*g.replay.record, g.replay.cursor + 2);
    r.floor = g.player.floor;
    return r;
}

// Ticks until the playback first differs from the recording; the recording's length when it never does.
size_t first_difference(Game& g, const Recorded& r, int game)
{
    g.cues = {nullptr, silent, nullptr, nullptr};
    std::srand(unsigned(game) + 99u); // whatever the standard generator holds: a game never draws from it
    script_begin_playback(g, r.record);
    for (size_t t = 0; t < r.digests.size(); ++t) {
        // The viewer's own keys must not steer a playback.
        tick_run(g, script_tick_input(g, InputBits(t * 37u), (game + 1) % 3));
        if (digest(g) != r.digests[t])
            return t;
    }
    return r.digests.size();
}

} // namespace

TEST(CoreSoak, EveryRecordedGamePlaysBackIdentically)
{
    const char* count = std::getenv("KRESTAL_SOAK_GAMES");
    const int games = count ? std::atoi(count) : 1000;
    long ticks = 0;
    int best_floor = 0, unfinished = 0;
    Game g{};
    for (int game = 0; game < games; ++game) {
        Recorded r = record_game(g, game);
        unfinished += r.digests.size() == size_t(MAX_TICKS);
        const size_t differs = first_difference(g, r, game);
        ASSERT_EQ(differs, r.digests.size()) << "game " << game << " played back differently from tick " << differs + 1;
        script_end(g);
        ticks += long(r.digests.size());
        best_floor = std::max(best_floor, r.floor);
    }
    std::printf("%d games (%d cut at %d ticks), %ld ticks recorded and played back, best floor %d\n", games, unfinished,
                MAX_TICKS, ticks, best_floor);
    EXPECT_LT(unfinished, games / 10 + 1) << "the bot no longer plays most games to their end";
}
