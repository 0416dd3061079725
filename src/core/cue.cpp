// The sound cues of a game; cues keep their random draws even when silent.
#include "core/cue.h"

#include "core/game.h"

void cue_play(Game& game, Cue cue, bool random_pitch, bool pan_from_player)
{
    const CueHooks& hooks = game.cues;
    int frequency = CUE_OWN_PITCH;
    int pan = CUE_CENTRE;
    if (random_pitch)
        frequency = 900 + random_next(game.sparkle) % 400;
    if (!hooks.audible || !hooks.audible(hooks.context, cue))
        return;
    if (pan_from_player) {
        // x / 640 in single precision, as the pan always was: 85..555 gives 57..198.
        float p = static_cast<float>(game.player.x * 0.0015625);
        pan = static_cast<int>(p * 192 + 32);
        game.last_pan = pan;
    }
    if (hooks.play)
        hooks.play(hooks.context, cue, frequency, pan);
}

void cue_stop(const Game& game, Cue cue)
{
    if (game.cues.stop)
        game.cues.stop(game.cues.context, cue);
}
