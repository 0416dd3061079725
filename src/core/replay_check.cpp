// The replay check: a replay's game played again headless and compared with its header.
#include "core/replay_check.h"

#include <memory>

#include "core/playback.h"

namespace {

struct VerdictText {
    ReplayVerdict verdict;
    const char* text;
};
constexpr VerdictText VERDICT_TEXTS[] = {
    {REPLAY_MATCHES, "matches"},
    {REPLAY_DIFFERS, "differs"},
    {REPLAY_FALLS_ELSEWHERE, "the character does not fall where the recording ends"},
    {REPLAY_NO_END_MARKER, "no end marker: the recording holds no finished game"},
    {REPLAY_TOO_LONG, "too long to check"},
    {REPLAY_NO_MEMORY, "out of memory"},
};

// Plays up to `limit` ticks, stopping at the fall, and notes the results.
void play(ReplayCheck& c, Game& game, int64_t limit)
{
    const Player& player = game.player;
    tick_begin_game(game, 0);
    while (player.dead == 0 && c.ticks < limit) {
        tick_run(game, playback_tick_input(game, 0));
        c.ticks++;
    }
    c.fall_tick = player.dead != 0 ? c.ticks : 0;
    c.score = score_shown(player);
    c.floor = player.floor;
    c.combo = player.best_combo;
}

ReplayVerdict judge(const ReplayCheck& c, const Replay& replay)
{
    if (c.end_tick < 0)
        return REPLAY_NO_END_MARKER;
    if (c.score != replay.score || c.floor != replay.floor || c.combo != replay.combo)
        return REPLAY_DIFFERS;
    return c.fall_tick == c.end_tick ? REPLAY_MATCHES : REPLAY_FALLS_ELSEWHERE;
}

} // namespace

ReplayCheck replay_check(const Replay& replay, Game* ended)
{
    ReplayCheck c{};
    c.end_tick = playback_fall_tick(replay);
    // Without a marker the runs still say how long the game was steered; it is played that far.
    const int64_t limit = c.end_tick >= 0 ? c.end_tick : playback_span(replay, replay.step_count);
    if (limit > PLAYBACK_MAX_TICKS) {
        c.verdict = REPLAY_TOO_LONG;
        return c;
    }
    auto pb = std::make_unique<Playback>();
    if (!playback_begin(*pb, replay)) {
        c.verdict = REPLAY_NO_MEMORY;
        return c;
    }
    play(c, pb->game, limit);
    playback_end(*pb);
    if (ended)
        *ended = pb->game;
    c.verdict = judge(c, replay);
    return c;
}

const char* replay_verdict_text(ReplayVerdict verdict)
{
    for (const VerdictText& v : VERDICT_TEXTS)
        if (v.verdict == verdict)
            return v.text;
    return "unknown";
}
