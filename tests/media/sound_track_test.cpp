// The mixed sound of a game: cues at their ticks, pan, volume and pitch as the game's mixer gives them,
// stops that cut, music that loops, clipping, and a render's track that lines up with its frames.
#include "media/sound_track.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "content/character.h"
#include "content/sound_bank.h"
#include "content/sound_cues.h"
#include "core/playback.h"
#include "core/tick.h"
#include "game/replay_render.h"
#include "game/setup.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "platform/log.h"
#include "support/golden.h"
#include "support/headless_render.h"

namespace {

constexpr int TICK = SOUND_TRACK_TICK_FRAMES;

using Samples = std::vector<float>; // interleaved L,R

Samples take_all(SoundTrack& track)
{
    Samples out(2 * track.queued());
    EXPECT_EQ(track.take(out.data(), track.queued()), out.size() / 2);
    return out;
}

// Sums of the magnitudes on each side over stereo frames [from, to).
struct Sides {
    double left = 0, right = 0;
};
Sides sides(const Samples& s, std::size_t from, std::size_t to)
{
    Sides sum;
    for (std::size_t f = from; f < to && 2 * f + 1 < s.size(); f++) {
        sum.left += std::fabs(s[2 * f]);
        sum.right += std::fabs(s[2 * f + 1]);
    }
    return sum;
}

bool silent(const Samples& s, std::size_t from, std::size_t to)
{
    const Sides sum = sides(s, from, to);
    return sum.left == 0 && sum.right == 0;
}

// Stereo frames up to the last one that sounds.
std::size_t sounding_length(const Samples& s)
{
    for (std::size_t f = s.size() / 2; f > 0; f--)
        if (s[2 * f - 2] != 0 || s[2 * f - 1] != 0)
            return f;
    return 0;
}

class SoundTrackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        headless_render_open();
        const char* problem = nullptr;
        golden = replay_load(golden_replay_path("golden_game.krp").c_str());
        ASSERT_NE(golden, nullptr);
        quiet = sound_track_open(options.sound_volume, 0, &problem);
        ASSERT_NE(quiet, nullptr) << problem;
    }
    static void TearDownTestSuite()
    {
        quiet.reset();
        replay_free(golden);
        replay_render_close();
    }

    // Plays `cue` at once on a fresh track and mixes `ticks` ticks of it.
    static Samples one_cue(Cue cue, int frequency, int pan, int volume = 150, int ticks = 200)
    {
        SoundTrack track(volume, 0, false);
        const CueHooks h = track.hooks();
        h.play(h.context, cue, frequency, pan);
        for (int t = 0; t < ticks; t++)
            track.mix_tick();
        return take_all(track);
    }

    struct Rendered {
        Samples sound;
        std::vector<int64_t> ticks;   // of the frames
        int64_t shown = 0;            // ticks the frames last together
        std::vector<uint32_t> hashes; // of the frames' pixels
    };

    static Rendered render(ReplayRenderSettings s, int music_volume, bool with_sound = true)
    {
        const char* problem = nullptr;
        std::unique_ptr<SoundTrack> track = sound_track_open(options.sound_volume, music_volume, &problem);
        EXPECT_NE(track, nullptr) << problem;
        s.sound = with_sound ? track.get() : nullptr;
        Rendered r;
        const ReplayRenderResult result = replay_render(*golden, s, [&r](const ReplayFrame& f) {
            r.ticks.push_back(f.tick);
            r.shown += f.ticks_shown;
            uint32_t h = 2166136261u;
            for (int y = 0; y < f.picture->h; y += 3)
                for (int x = 0; x < f.picture->w; x++)
                    h = (h ^ f.picture->line[y][x]) * 16777619u;
            r.hashes.push_back(h);
            return true;
        });
        EXPECT_EQ(result, REPLAY_RENDER_DONE);
        r.sound = take_all(*track);
        return r;
    }

    static Replay* golden;
    static std::unique_ptr<SoundTrack> quiet; // holds the bank loaded, music off
};
Replay* SoundTrackTest::golden = nullptr;
std::unique_ptr<SoundTrack> SoundTrackTest::quiet;

// One cue the golden game raises, with the sample it plays and how long that sounds.
struct Heard {
    int64_t tick;
    Cue cue;
    int64_t frames; // track frames the sample lasts at its pitch
};

struct Listener {
    int64_t tick = 0;
    std::vector<Heard> heard;
};

int hear_audible(void*, Cue cue) { return sound_cues_sample(cue) != nullptr; }
void hear_play(void* context, Cue cue, int frequency, int)
{
    auto& l = *static_cast<Listener*>(context);
    const SAMPLE* s = sound_cues_sample(cue);
    // The render seeds its sparks otherwise, so a random pitch may differ there: the lowest one is assumed.
    const double seconds = double(s->len) / s->freq * 1000 / std::min(frequency, 900);
    l.heard.push_back(Heard{l.tick, cue, int64_t(seconds * SOUND_TRACK_RATE) + 1});
}

// Plays the golden game back as a render does and lists the cues it raises, and in which tick.
std::vector<Heard> cues_of(const Replay& replay)
{
    auto pb = std::make_unique<Playback>();
    EXPECT_TRUE(playback_begin(*pb, replay));
    Listener l;
    const int64_t last = replay_render_last_tick(replay);
    watch_game([&] { return setup_game_scenery(pb->game); },
               [&] {
                   pb->game.cues = CueHooks{&l, hear_audible, hear_play, nullptr};
                   tick_begin_game(pb->game, 0);
                   cue_play(pb->game, CUE_GREETING, false, false);
                   for (l.tick = 1; l.tick <= last; l.tick++)
                       tick_run(pb->game, playback_tick_input(pb->game, options.eye_candy));
               });
    playback_end(*pb);
    return l.heard;
}

// Each cue that sounds alone, with the track silent until then, starts within the frame of its tick.
TEST_F(SoundTrackTest, TheGoldenGamesCuesSoundFromTheirTicks)
{
    const std::vector<Heard> heard = cues_of(*golden);
    ASSERT_GE(heard.size(), 10u);
    const Rendered r = render(ReplayRenderSettings{}, 0);
    int alone = 0;
    int64_t quiet_from = 0; // track frame where every cue heard so far has ended
    for (const Heard& h : heard) {
        const std::size_t at = std::size_t(h.tick) * TICK;
        EXPECT_FALSE(silent(r.sound, at, at + TICK)) << "cue " << h.cue << " at tick " << h.tick;
        if (int64_t(at) >= quiet_from + TICK) {
            alone++;
            EXPECT_TRUE(silent(r.sound, at - TICK, at)) << "cue " << h.cue << " sounds before its tick " << h.tick;
        }
        quiet_from = std::max<int64_t>(quiet_from, int64_t(at) + h.frames);
    }
    EXPECT_GE(alone, 3);
}

// Allegro's mixer pans linearly: a side gets volume/255 * (255 - pan)/255 on the left, pan/255 on the right.
TEST_F(SoundTrackTest, PanAndVolumeShareTheSoundBetweenTheSides)
{
    const Samples full = one_cue(CUE_GAME_OVER, CUE_OWN_PITCH, 0, 255);
    const double whole = sides(full, 0, full.size() / 2).left;
    ASSERT_GT(whole, 0);
    struct Case {
        int volume, pan;
    };
    const Case cases[] = {{255, 255}, {255, 128}, {255, 64}, {150, 0}, {150, 200}, {0, 128}};
    for (const Case& c : cases) {
        const Samples s = one_cue(CUE_GAME_OVER, CUE_OWN_PITCH, c.pan, c.volume);
        const Sides got = sides(s, 0, s.size() / 2);
        const double gain = c.volume / 255.0;
        EXPECT_NEAR(got.left / whole, gain * (255 - c.pan) / 255, 0.002) << c.volume << " pan " << c.pan;
        EXPECT_NEAR(got.right / whole, gain * c.pan / 255, 0.002) << c.volume << " pan " << c.pan;
    }
}

TEST_F(SoundTrackTest, FrequencyScalesTheLengthOfACue)
{
    const std::size_t own = sounding_length(one_cue(CUE_GAME_OVER, CUE_OWN_PITCH, CUE_CENTRE));
    ASSERT_GT(own, std::size_t(TICK));
    for (int frequency : {2000, 500, 1300}) {
        const double expected = double(own) * CUE_OWN_PITCH / frequency;
        const double got = double(sounding_length(one_cue(CUE_GAME_OVER, frequency, CUE_CENTRE, 150, 400)));
        EXPECT_NEAR(got, expected, 3) << frequency;
    }
}

// A stop cuts every copy of its cue's sample at the next tick and leaves the other cues sounding.
TEST_F(SoundTrackTest, StopCutsItsCueAndOnlyIt)
{
    SoundTrack both(150, 0, false), alone(150, 0, false);
    const CueHooks b = both.hooks(), a = alone.hooks();
    b.play(b.context, CUE_GAME_OVER, CUE_OWN_PITCH, 40);
    b.play(b.context, CUE_GAME_OVER, 1200, 40);
    b.play(b.context, CUE_SPLAT, CUE_OWN_PITCH, 200);
    a.play(a.context, CUE_SPLAT, CUE_OWN_PITCH, 200);
    for (SoundTrack* t : {&both, &alone})
        t->mix_tick();
    b.stop(b.context, CUE_GAME_OVER);
    for (int i = 0; i < 20; i++)
        for (SoundTrack* t : {&both, &alone})
            t->mix_tick();
    const Samples with_stop = take_all(both), splat = take_all(alone);
    ASSERT_FALSE(silent(with_stop, 0, TICK));
    EXPECT_EQ(Samples(with_stop.begin() + 2 * TICK, with_stop.end()), Samples(splat.begin() + 2 * TICK, splat.end()));
}

// Many loud cues at once saturate at full scale, never wrap round to the other sign.
TEST_F(SoundTrackTest, ALoudMixIsClippedNotWrapped)
{
    const Samples one = one_cue(CUE_GAME_OVER, CUE_OWN_PITCH, 0, 250, 50);
    SoundTrack track(250, 0, false);
    const CueHooks h = track.hooks();
    for (int i = 0; i < 40; i++)
        h.play(h.context, CUE_GAME_OVER, CUE_OWN_PITCH, 0);
    for (int t = 0; t < 50; t++)
        track.mix_tick();
    const Samples loud = take_all(track);
    ASSERT_EQ(loud.size(), one.size());
    int clipped = 0;
    for (std::size_t i = 0; i < loud.size(); i++) {
        const float expected = std::clamp(40 * one[i], -1.0f, 1.0f);
        ASSERT_NEAR(loud[i], expected, 1e-4) << i;
        clipped += std::fabs(loud[i]) == 1.0f;
    }
    EXPECT_GT(clipped, 100);
}

TEST_F(SoundTrackTest, MusicLoopsUntilStopped)
{
    const SAMPLE* music = sound_bank.game_music;
    ASSERT_NE(music, nullptr);
    const int music_ticks = int(int64_t(music->len) * 50 / music->freq) + 1;
    SoundTrack track(150, 150, false);
    track.music_start();
    for (int t = 0; t < music_ticks + 100; t++)
        track.mix_tick();
    track.music_stop();
    track.mix_tick();
    const Samples s = take_all(track);
    for (int t : {0, music_ticks / 2, music_ticks + 50, music_ticks + 99})
        EXPECT_FALSE(silent(s, std::size_t(t) * TICK, std::size_t(t + 1) * TICK)) << "tick " << t;
    EXPECT_TRUE(silent(s, std::size_t(music_ticks + 100) * TICK, s.size() / 2));

    SoundTrack muted(150, 0, false);
    muted.music_start();
    muted.mix_tick();
    EXPECT_TRUE(silent(take_all(muted), 0, TICK)) << "music at volume 0 stays silent";
}

// The character's own music sample plays in place of the bank's; music the character brings only as
// MIDI is not mixed, and nothing plays in its place.
TEST_F(SoundTrackTest, TheCharactersMusicTakesThePlaceOfTheBanks)
{
    MIDI midi{};
    const Samples hurry_up = one_cue(CUE_HURRY_UP, CUE_OWN_PITCH, CUE_CENTRE, 150, 10);
    struct Case {
        SAMPLE* sample;
        MIDI* midi;
        bool heard; // the sample, as the cue plays it; else silence
    };
    const Case cases[] = {
        {sound_bank.hurry_up, nullptr, true}, {sound_bank.hurry_up, &midi, true}, {nullptr, &midi, false}};
    for (const Case& c : cases) {
        character.music_sample = c.sample;
        character.music_midi = c.midi;
        SoundTrack track(150, 150, false);
        track.music_start();
        for (int t = 0; t < 10; t++)
            track.mix_tick();
        const Samples s = take_all(track);
        if (c.heard)
            EXPECT_TRUE(s == hurry_up) << "with MIDI " << (c.midi != nullptr);
        else
            EXPECT_TRUE(silent(s, 0, s.size() / 2));
    }
    character.music_sample = nullptr;
    character.music_midi = nullptr;
}

// The track lasts as long as the frames, the same replay gives the same samples, and listening
// changes no picture.
TEST_F(SoundTrackTest, ARendersTrackMatchesItsFramesAndRepeats)
{
    const Rendered first = render(ReplayRenderSettings{}, 150);
    const Rendered again = render(ReplayRenderSettings{}, 150);
    const Rendered unheard = render(ReplayRenderSettings{}, 150, false);
    EXPECT_EQ(int64_t(first.sound.size() / 2), first.shown * TICK);
    EXPECT_FALSE(silent(first.sound, 0, first.sound.size() / 2));
    EXPECT_TRUE(first.sound == again.sound);
    EXPECT_EQ(first.hashes, unheard.hashes);
    EXPECT_TRUE(unheard.sound.empty());
}

// Starting on a floor or drawing fewer frames mixes every tick once: the track is the whole game's
// from the first frame on, the music in its place.
TEST_F(SoundTrackTest, FewerFramesOrALaterStartKeepEveryTicksSound)
{
    const Rendered whole = render(ReplayRenderSettings{}, 150);
    struct Case {
        int ticks_per_frame, from_floor;
    };
    for (const Case& c : {Case{5, 0}, Case{1, 10}, Case{3, 4}}) {
        ReplayRenderSettings s;
        s.ticks_per_frame = c.ticks_per_frame;
        s.from_floor = c.from_floor;
        const Rendered part = render(s, 150);
        ASSERT_FALSE(part.ticks.empty());
        const std::size_t skipped = 2 * std::size_t(part.ticks.front()) * TICK;
        EXPECT_EQ(int64_t(part.sound.size() / 2), part.shown * TICK) << c.ticks_per_frame << " " << c.from_floor;
        EXPECT_TRUE(Samples(whole.sound.begin() + std::ptrdiff_t(skipped), whole.sound.end()) == part.sound)
            << c.ticks_per_frame << " " << c.from_floor;
    }
}

} // namespace
