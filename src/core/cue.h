#pragma once
// The sound cues a game asks for: each leaves the core through its game's hooks with a pitch and a pan.
#include <cstdint>

struct Game;

// Every short sound the game plays; the Allegro side maps each to a sample of the character or the bank.
enum Cue : int {
    CUE_JUMP_LO,
    CUE_JUMP_MED,
    CUE_JUMP_HI,
    CUE_STEP,
    CUE_GREETING,
    CUE_EDGE,
    CUE_PAUSE,
    CUE_DEATH,
    CUE_GAME_OVER,
    CUE_SPLAT,
    CUE_AIGHT,
    CUE_HURRY_UP,
    CUE_RING,
    CUE_COMBO_VOICE_0, // praise level L plays CUE_COMBO_VOICE_0 + L
    CUE_COMBO_VOICE_9 = CUE_COMBO_VOICE_0 + 9,
    CUE_TRY_AGAIN,
    CUE_CHEER,
    CUE_MENU_CHANGE,
    CUE_MENU_CHOOSE,
    CUE_COUNT
};

// How a game's cues reach the speakers. All null (a value-initialised record) is silence: headless
// games, checks and renders. Each hook gets `context` back.
struct CueHooks {
    void* context;
    int (*audible)(void* context, Cue cue); // nonzero when the cue has a sample and the sound volume is not 0
    void (*play)(void* context, Cue cue, int frequency,
                 int pan);                // plays once at the sound volume; frequency 1000 = own pitch
    void (*stop)(void* context, Cue cue); // stops the cue's sample wherever it plays
};

constexpr int CUE_OWN_PITCH = 1000;
constexpr int CUE_CENTRE = 128;

// Plays a cue of the game; a random pitch is drawn from the game's decorative source even when the cue
// is silent. Pan follows the character's x when asked.
void cue_play(Game& game, Cue cue, bool random_pitch, bool pan_from_player);
// Stops a cue's sample (the death cry at the splat).
void cue_stop(const Game& game, Cue cue);
