// The sound of a played game mixed into a stereo track: the game's samples, resampled to the track's
// rate, at the volumes and pans the game gives them.
#include "media/sound_track.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/character.h"
#include "content/sound_bank.h"
#include "content/sound_cues.h"

namespace {

// Cues sounding at once; a new cue over this many takes the place of the oldest. Bounds the work of a
// tick however fast a game raises cues.
constexpr std::size_t VOICES_MAX = 64;
constexpr int VOLUME_FULL = 255;
constexpr double FRACTION_ONE = 4294967296.0; // positions are source frames in 32.32 fixed point

// One sample sounding: where it is, how fast it moves and how loud it is on each side.
struct Voice {
    const SAMPLE* sample;
    uint64_t pos;  // source frames, 32.32
    uint64_t step; // source frames per track frame, 32.32
    float left;    // gain of the left and right output
    float right;
    bool loop; // between the sample's loop points until stopped
};

float level(uint8_t v) { return (int(v) - 128) * (1.0f / 128); }
float level(uint16_t v) { return (int(v) - 32768) * (1.0f / 32768); }

// Allegro 4's mixer at its default volume per voice: the pan is linear, a centred sample plays at
// half its volume on each side and a sample panned fully to one side at its whole volume on that
// side alone. Volume and pan are 0..255.
void set_gains(Voice& v, int volume, int pan)
{
    const float vol = float(std::clamp(volume, 0, VOLUME_FULL)) / VOLUME_FULL;
    const int p = std::clamp(pan, 0, 255);
    v.left = vol * float(255 - p) / 255;
    v.right = vol * float(p) / 255;
}

// A voice for `sample` at `frequency` (1000 = its own pitch), or one with no sample when it cannot sound.
Voice start_voice(const SAMPLE* sample, int volume, int pan, int frequency, bool loop)
{
    Voice v{};
    if (!sample || !sample->data || sample->len == 0 || sample->freq <= 0 || frequency <= 0 || volume <= 0)
        return v;
    if (sample->bits != 8 && sample->bits != 16)
        return v;
    v.sample = sample;
    v.step = uint64_t(double(sample->freq) * frequency / 1000 / SOUND_TRACK_RATE * FRACTION_ONE);
    v.step = std::max<uint64_t>(v.step, 1);
    v.loop = loop;
    set_gains(v, volume, pan);
    return v;
}

// The frames a voice plays before it ends or turns back: the sample's loop end when it loops
// (its whole length when the loop points make no loop).
struct Span {
    uint64_t start;
    uint64_t end;
};

Span span_of(const Voice& v)
{
    const SAMPLE& s = *v.sample;
    if (v.loop && s.loop_end <= s.len && s.loop_start < s.loop_end)
        return {s.loop_start, s.loop_end};
    return {0, s.len};
}

// Adds `frames` of the voice to `out` (interleaved L,R), reading linearly between source frames.
// False once a voice that does not loop has ended.
template <typename T, int CHANNELS>
bool mix_voice_as(Voice& v, float* out, int frames)
{
    const T* data = static_cast<const T*>(v.sample->data);
    const Span span = span_of(v);
    const uint64_t loop_length = (span.end - span.start) << 32;
    for (int f = 0; f < frames; f++) {
        if ((v.pos >> 32) >= span.end) {
            if (!v.loop)
                return false;
            v.pos = (span.start << 32) + (v.pos - (span.end << 32)) % loop_length;
        }
        const uint64_t i = v.pos >> 32;
        const uint64_t j = i + 1 < span.end ? i + 1 : (v.loop ? span.start : i);
        const float t = float(v.pos & 0xffffffffu) * float(1 / FRACTION_ONE);
        const float a = level(data[i * CHANNELS]), b = level(data[j * CHANNELS]);
        const float l = a + (b - a) * t;
        float r = l;
        if (CHANNELS == 2) {
            const float c = level(data[i * CHANNELS + 1]), d = level(data[j * CHANNELS + 1]);
            r = c + (d - c) * t;
        }
        out[2 * f] += l * v.left;
        out[2 * f + 1] += r * v.right;
        v.pos += v.step;
    }
    return true;
}

bool mix_voice(Voice& v, float* out, int frames)
{
    const bool stereo = v.sample->stereo != 0;
    if (v.sample->bits == 8)
        return stereo ? mix_voice_as<uint8_t, 2>(v, out, frames) : mix_voice_as<uint8_t, 1>(v, out, frames);
    return stereo ? mix_voice_as<uint16_t, 2>(v, out, frames) : mix_voice_as<uint16_t, 1>(v, out, frames);
}

} // namespace

struct SoundTrackMix {
    int sound_volume; // 0..250, the cues'
    int music_volume; // 0..250
    bool owns_bank;   // the bank was loaded for this track and goes with it
    std::vector<Voice> voices;
    Voice music{};            // no sample while no music plays
    std::vector<float> queue; // interleaved L,R; frames before `head` are taken
    std::size_t head = 0;     // floats of `queue` already taken
    float tick[2 * SOUND_TRACK_TICK_FRAMES];
};

namespace {

int hook_audible(void* context, Cue cue)
{
    const SoundTrackMix& m = *static_cast<const SoundTrackMix*>(context);
    return sound_cues_sample(cue) && m.sound_volume != 0;
}

void hook_play(void* context, Cue cue, int frequency, int pan)
{
    SoundTrackMix& m = *static_cast<SoundTrackMix*>(context);
    const Voice v = start_voice(sound_cues_sample(cue), m.sound_volume, pan, frequency, false);
    if (!v.sample)
        return;
    if (m.voices.size() >= VOICES_MAX)
        m.voices.erase(m.voices.begin());
    m.voices.push_back(v);
}

// Stops every voice of the cue's sample, as stop_sample stops every copy playing.
void hook_stop(void* context, Cue cue)
{
    SoundTrackMix& m = *static_cast<SoundTrackMix*>(context);
    const SAMPLE* s = sound_cues_sample(cue);
    if (!s)
        return;
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [s](const Voice& v) { return v.sample == s; }),
                   m.voices.end());
}

} // namespace

SoundTrack::SoundTrack(int sound_volume, int music_volume, bool owns_bank)
    : mix_(new SoundTrackMix{sound_volume, music_volume, owns_bank, {}, {}, {}, 0, {}})
{
    mix_->voices.reserve(VOICES_MAX);
}

SoundTrack::~SoundTrack()
{
    if (mix_->owns_bank)
        sound_bank_free();
}

CueHooks SoundTrack::hooks() { return CueHooks{mix_.get(), hook_audible, hook_play, hook_stop}; }

// The character's music sample, else the bank's game music. A character's MIDI music is not mixed:
// the track has no synthesiser, and the game plays no sample in its place.
void SoundTrack::music_start()
{
    if (mix_->music_volume == 0 || (!character.music_sample && character.music_midi))
        return;
    const SAMPLE* music = character.music_sample ? character.music_sample : sound_bank.game_music;
    mix_->music = start_voice(music, mix_->music_volume, CUE_CENTRE, CUE_OWN_PITCH, true);
}

void SoundTrack::music_stop() { mix_->music = Voice{}; }

void SoundTrack::mix_tick()
{
    SoundTrackMix& m = *mix_;
    std::fill(std::begin(m.tick), std::end(m.tick), 0.0f);
    if (m.music.sample && !mix_voice(m.music, m.tick, SOUND_TRACK_TICK_FRAMES))
        m.music = Voice{};
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(),
                                  [&m](Voice& v) { return !mix_voice(v, m.tick, SOUND_TRACK_TICK_FRAMES); }),
                   m.voices.end());
    if (m.head > 0 && m.head * 2 >= m.queue.size()) {
        m.queue.erase(m.queue.begin(), m.queue.begin() + std::ptrdiff_t(m.head));
        m.head = 0;
    }
    for (float s : m.tick)
        m.queue.push_back(std::clamp(s, -1.0f, 1.0f));
}

std::size_t SoundTrack::queued() const { return (mix_->queue.size() - mix_->head) / 2; }

std::size_t SoundTrack::take(float* out, std::size_t frames)
{
    const std::size_t n = std::min(frames, queued());
    const float* from = mix_->queue.data() + mix_->head;
    std::copy(from, from + 2 * n, out);
    mix_->head += 2 * n;
    return n;
}

std::unique_ptr<SoundTrack> sound_track_open(int sound_volume, int music_volume, const char** problem)
{
    *problem = nullptr;
    const bool load = sound_bank_empty();
    if (load)
        sound_bank_load();
    if (sound_bank_empty()) {
        *problem = "no sound in data/sfx13.dat or sfx/";
        return nullptr;
    }
    return std::make_unique<SoundTrack>(sound_volume, music_volume, load);
}
