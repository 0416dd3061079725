// The sound of a played game mixed into a stereo track.
#include "media/sound_track.h"

#include <algorithm>
#include <vector>

struct SoundTrackMix {
    int sound_volume;
    int music_volume;
    bool owns_bank;
    std::vector<float> queue; // interleaved L,R waiting to be taken
};

SoundTrack::SoundTrack(int sound_volume, int music_volume, bool owns_bank)
    : mix_(new SoundTrackMix{sound_volume, music_volume, owns_bank, {}})
{
}

SoundTrack::~SoundTrack() = default;

CueHooks SoundTrack::hooks() { return CueHooks{}; }

void SoundTrack::music_start() {}

void SoundTrack::music_stop() {}

void SoundTrack::mix_tick() { mix_->queue.resize(mix_->queue.size() + 2 * SOUND_TRACK_TICK_FRAMES, 0.0f); }

std::size_t SoundTrack::queued() const { return mix_->queue.size() / 2; }

std::size_t SoundTrack::take(float* out, std::size_t frames)
{
    const std::size_t n = std::min(frames, queued());
    std::copy(mix_->queue.begin(), mix_->queue.begin() + 2 * n, out);
    mix_->queue.erase(mix_->queue.begin(), mix_->queue.begin() + 2 * n);
    return n;
}

std::unique_ptr<SoundTrack> sound_track_open(int sound_volume, int music_volume, const char** problem)
{
    *problem = nullptr;
    return std::make_unique<SoundTrack>(sound_volume, music_volume, false);
}
