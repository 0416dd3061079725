#pragma once
// The sound side as the core's tests see it: every cue the core asks for, with its pitch, its pan and
// the game's clocks at that moment. Core only: no Allegro, no sound device.
#include <vector>

#include "core/cue.h"
#include "core/game.h"

struct HeardCue {
    Cue cue;
    int frequency;   // 1000 = the sample's own pitch
    int pan;         // 128 the middle; follows the character's x when panned
    int tick;        // the game's tick_count when asked for
    int hurry_clock; // the game's hurry_clock when asked for
};

inline std::vector<HeardCue> cue_recorder_heard; // since cue_recorder_start
inline int cue_recorder_audible = 1;             // what the hooks answer when asked whether a cue is audible

// Makes the recorder the game's cue hooks: nothing heard yet, every cue audible.
inline void cue_recorder_start(Game& game)
{
    cue_recorder_heard.clear();
    cue_recorder_audible = 1;
    game.cues = {&game, [](void*, Cue) { return cue_recorder_audible; },
                 [](void* context, Cue cue, int frequency, int pan) {
                     const PlayState& play = static_cast<const Game*>(context)->play;
                     cue_recorder_heard.push_back({cue, frequency, pan, play.tick_count, play.hurry_clock});
                 },
                 nullptr};
}

// Silence again: the hooks of a headless run.
inline void cue_recorder_stop(Game& game) { game.cues = CueHooks{}; }

// The cues heard, in order.
inline std::vector<Cue> cue_recorder_cues()
{
    std::vector<Cue> cues;
    for (const HeardCue& h : cue_recorder_heard)
        cues.push_back(h.cue);
    return cues;
}

// The ticks in which `cue` was heard.
inline std::vector<int> cue_recorder_ticks(Cue cue)
{
    std::vector<int> ticks;
    for (const HeardCue& h : cue_recorder_heard)
        if (h.cue == cue)
            ticks.push_back(h.tick);
    return ticks;
}
