// Cues reach the mixer as the running character's samples for its own moments and the bank's for the
// rest, at the Sound volume; silent at volume 0, and harmless without a sound device.
#include "content/sound_cues.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "content/character.h"
#include "content/sound_bank.h"
#include "core/game.h"
#include "persist/options.h"

namespace {

struct Played {
    const SAMPLE* sample;
    int volume, pan, frequency, loop;
};
std::vector<Played> played;
std::vector<const SAMPLE*> stopped;

int record_play(const SAMPLE* sample, int volume, int pan, int frequency, int loop)
{
    played.push_back({sample, volume, pan, frequency, loop});
    return 0;
}

void record_stop(const SAMPLE* sample) { stopped.push_back(sample); }

// Allegro's own play_sample, each sample it was given kept.
std::vector<const SAMPLE*> given;
int play_on_allegro(const SAMPLE* sample, int volume, int pan, int frequency, int loop)
{
    given.push_back(sample);
    return play_sample(sample, volume, pan, frequency, loop);
}

SAMPLE* SoundBank::*const BANK_SLOTS[] = {
    &SoundBank::game_music, &SoundBank::menu_music, &SoundBank::hurry_up,    &SoundBank::game_over,
    &SoundBank::try_again,  &SoundBank::aight,      &SoundBank::ring,        &SoundBank::splat,
    &SoundBank::cheer,      &SoundBank::step,       &SoundBank::menu_change, &SoundBank::menu_choose,
};

// A bank with every slot filled but the ring, and a character with its jumps and death cry only.
class SoundCuesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }

    void SetUp() override
    {
        for (SAMPLE*& voice : sound_bank.combo_voice)
            voice = sample();
        for (SAMPLE* SoundBank::*slot : BANK_SLOTS)
            sound_bank.*slot = sample();
        sound_bank.ring = nullptr;
        character.snd_jump_lo = sample();
        character.snd_jump_med = sample();
        character.snd_jump_hi = sample();
        character.snd_death = sample();
        sound_cues_connect();
        game.cues = sound_cue_hooks;
        played.clear();
        stopped.clear();
    }

    void TearDown() override
    {
        sound_bank = SoundBank{};
        character = Character{};
        sound_cue_hooks = CueHooks{};
        sound_cues_player = allegro_player;
        for (SAMPLE* s : samples)
            destroy_sample(s);
    }

    SAMPLE* sample()
    {
        samples.push_back(create_sample(8, 0, 11025, 16));
        return samples.back();
    }

    const CuePlayer allegro_player = sound_cues_player;
    Game game{}; // a game playing its cues on the sound device
    std::vector<SAMPLE*> samples;
};

TEST_F(SoundCuesTest, EachCuePlaysItsOwnersSampleAtTheSoundVolume)
{
    struct Case {
        const char* what;
        Cue cue;
        int volume;
        SAMPLE* Character::*own;  // the character's sample expected, or
        SAMPLE* SoundBank::*bank; // the bank's, or
        int voice;                // the bank's praise voice; none of them: silence
    };
    const Case cases[] = {
        {"a low jump is the character's", CUE_JUMP_LO, 150, &Character::snd_jump_lo, nullptr, -1},
        {"a high jump is the character's", CUE_JUMP_HI, 250, &Character::snd_jump_hi, nullptr, -1},
        {"the death cry is the character's", CUE_DEATH, 25, &Character::snd_death, nullptr, -1},
        {"a character without a greeting stays silent, full bank or not", CUE_GREETING, 150, nullptr, nullptr, -1},
        {"a step is the bank's", CUE_STEP, 150, nullptr, &SoundBank::step, -1},
        {"the menu's choose sound is the bank's", CUE_MENU_CHOOSE, 100, nullptr, &SoundBank::menu_choose, -1},
        {"praise level 3 speaks the fourth voice", Cue(CUE_COMBO_VOICE_0 + 3), 150, nullptr, nullptr, 3},
        {"the last praise voice", CUE_COMBO_VOICE_9, 150, nullptr, nullptr, 9},
        {"an empty bank slot is silent", CUE_RING, 150, nullptr, nullptr, -1},
        {"volume 0 silences the character", CUE_JUMP_LO, 0, &Character::snd_jump_lo, nullptr, -1},
        {"volume 0 silences the bank", CUE_STEP, 0, nullptr, &SoundBank::step, -1},
    };
    sound_cues_player = {record_play, record_stop};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SAMPLE* want = c.own          ? character.*c.own
                             : c.bank       ? sound_bank.*c.bank
                             : c.voice >= 0 ? sound_bank.combo_voice[c.voice]
                                            : nullptr;
        options.sound_volume = c.volume;
        played.clear();
        stopped.clear();
        cue_play(game, c.cue, false, false);
        cue_stop(game, c.cue);
        EXPECT_EQ(sound_cues_sample(c.cue), want);
        const bool heard = want && c.volume != 0;
        EXPECT_EQ(played.size(), heard ? 1u : 0u);
        if (heard && !played.empty()) {
            EXPECT_EQ(played[0].sample, want);
            EXPECT_EQ(played[0].volume, c.volume);
            EXPECT_EQ(played[0].pan, 128);        // centred
            EXPECT_EQ(played[0].frequency, 1000); // own pitch
            EXPECT_EQ(played[0].loop, 0);
        }
        EXPECT_EQ(stopped, want ? std::vector<const SAMPLE*>{want} : std::vector<const SAMPLE*>{});
    }
}

// Every cue with a sample reaches Allegro, and afterwards no voice holds one: nothing plays.
TEST_F(SoundCuesTest, WithoutASoundDeviceEveryCueIsQuiet)
{
    ASSERT_TRUE(!digi_driver || digi_driver->id == DIGI_NONE);
    sound_cues_player.play = play_on_allegro;
    options.sound_volume = 250;
    size_t with_sample = 0;
    for (int cue = 0; cue < CUE_COUNT; ++cue) {
        with_sample += sound_cues_sample(Cue(cue)) != nullptr;
        cue_play(game, Cue(cue), true, true);
        cue_stop(game, Cue(cue));
    }
    EXPECT_EQ(given.size(), with_sample);
    EXPECT_EQ(with_sample, size_t(CUE_COUNT - 4)); // all but the greeting, the edge, the pause and the ring
    for (int voice = 0; voice < 256; ++voice)
        EXPECT_EQ(voice_check(voice), nullptr) << voice;
}

} // namespace
