#pragma once
// The sound of a played game mixed into a stereo track a tick at a time, for a video to carry: the
// samples the game would have played (the sound bank's and the character's), each cue at its tick.
#include <cstddef>
#include <memory>

#include "core/cue.h"

constexpr int SOUND_TRACK_RATE = 48000;                        // stereo frames a second
constexpr int SOUND_TRACK_TICK_FRAMES = SOUND_TRACK_RATE / 50; // one game tick: 960 stereo frames

struct SoundTrackMix; // the voices and the queue, private to the mixer

class SoundTrack {
public:
    // Cues at `sound_volume`, music at `music_volume` (0..250); with `owns_bank` the bank goes with the track.
    SoundTrack(int sound_volume, int music_volume, bool owns_bank);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // hooks to put on the Game whose cues this track hears (cue_play reaches `play`/`stop` here)
    CueHooks hooks();
    // the game's music starts as the game starts it (character music or the bank's game music), looping
    void music_start();
    void music_stop();
    // appends one tick (SOUND_TRACK_TICK_FRAMES stereo frames) of the mix to the queue; cues raised since the
    // last mix_tick start at its first frame
    void mix_tick();
    std::size_t queued() const;                       // stereo frames waiting
    std::size_t take(float* out, std::size_t frames); // interleaved L,R in [-1, 1]; removes them; returns how many

private:
    std::unique_ptr<SoundTrackMix> mix_;
};

// A track of the sound bank (loaded here when it is empty, freed with the track) and of the running
// character's sounds and music as the render's game setup loads them, at `sound_volume` and
// `music_volume` (0..250, the options' Sound and Music volumes; a headless render takes the options'
// defaults, 150 each). Null with *problem set when the bank holds no sound at all.
std::unique_ptr<SoundTrack> sound_track_open(int sound_volume, int music_volume, const char** problem);
