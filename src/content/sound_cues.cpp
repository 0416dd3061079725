// Cues to samples: the character of the running game for its own moments, the bank for the rest.
#include "content/sound_cues.h"

#include <allegro.h>

#include "content/character.h"
#include "content/sound_bank.h"
#include "persist/options.h"

// cue_sample_play and cue_sample_stop reach the mixer only through these two pointers, so
// replacing them redirects every connected cue.
CuePlayer sound_cues_player = {play_sample, stop_sample};
// As a global it starts all null, which is silence, until sound_cues_connect fills it.
CueHooks sound_cue_hooks;

namespace {

// The table holds member pointers rather than samples, so each lookup reads the current
// `character`, and a new character's sounds apply without rebuilding anything.
struct CharacterCue {
    Cue cue;
    SAMPLE* Character::*sample;
};
const CharacterCue CHARACTER_CUES[] = {
    {CUE_JUMP_LO, &Character::snd_jump_lo}, {CUE_JUMP_MED, &Character::snd_jump_med},
    {CUE_JUMP_HI, &Character::snd_jump_hi}, {CUE_GREETING, &Character::snd_greeting},
    {CUE_EDGE, &Character::snd_edge},       {CUE_PAUSE, &Character::snd_pause},
    {CUE_DEATH, &Character::snd_death},
};

struct BankCue {
    Cue cue;
    SAMPLE* SoundBank::*sample;
};
// clang-format off
const BankCue BANK_CUES[] = {
    {CUE_STEP, &SoundBank::step},           {CUE_GAME_OVER, &SoundBank::game_over},
    {CUE_SPLAT, &SoundBank::splat},         {CUE_AIGHT, &SoundBank::aight},
    {CUE_HURRY_UP, &SoundBank::hurry_up},   {CUE_RING, &SoundBank::ring},
    {CUE_TRY_AGAIN, &SoundBank::try_again}, {CUE_CHEER, &SoundBank::cheer},
    {CUE_MENU_CHANGE, &SoundBank::menu_change}, {CUE_MENU_CHOOSE, &SoundBank::menu_choose},
};
// clang-format on

int cue_audible(void*, Cue cue) { return sound_cues_sample(cue) && options.sound_volume != 0; }

// The volume is read from the options at every play; loop 0 plays the sample once.
void cue_sample_play(void*, Cue cue, int frequency, int pan)
{
    if (SAMPLE* s = sound_cues_sample(cue))
        sound_cues_player.play(s, options.sound_volume, pan, frequency, 0);
}

// This stops whatever sample the cue maps to at this moment, wherever it is playing.
void cue_sample_stop(void*, Cue cue)
{
    if (SAMPLE* s = sound_cues_sample(cue))
        sound_cues_player.stop(s);
}

} // namespace

// Combo voices are found by offset: CUE_COMBO_VOICE_0 + 3 gives combo_voice[3]. Other cues search
// the character table and then the bank. A cue in neither table, such as CUE_COUNT, gives null.
SAMPLE* sound_cues_sample(Cue cue)
{
    if (cue >= CUE_COMBO_VOICE_0 && cue <= CUE_COMBO_VOICE_9)
        return sound_bank.combo_voice[cue - CUE_COMBO_VOICE_0];
    for (const CharacterCue& c : CHARACTER_CUES)
        if (c.cue == cue)
            return character.*c.sample;
    for (const BankCue& b : BANK_CUES)
        if (b.cue == cue)
            return sound_bank.*b.sample;
    return nullptr;
}

// The context is null because none of these hooks reads it.
void sound_cues_connect() { sound_cue_hooks = CueHooks{nullptr, cue_audible, cue_sample_play, cue_sample_stop}; }

void sound_cues_play(Cue cue)
{
    const CueHooks& hooks = sound_cue_hooks;
    // Front-end cues skip cue_play, so they get no random pitch and no pan, and they draw nothing
    // from any random source.
    if (hooks.audible && hooks.audible(hooks.context, cue) && hooks.play)
        hooks.play(hooks.context, cue, CUE_OWN_PITCH, CUE_CENTRE);
}
