// Ogg Vorbis decoding through vorbisfile: a memory source of our own, whole streams into samples.
#include "content/ogg.h"

#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t DECODED_BYTES_MAX = 128LL << 20; // ten minutes of 48 kHz stereo fit
constexpr int SILENCE = 0x8000;                    // unsigned 16-bit zero level
constexpr int HOLES_MAX = 4096;                    // gaps in a stream before it counts as broken

const ov_callbacks MEMORY_CALLBACKS = {ogg_memory_read, ogg_memory_seek, ogg_memory_close, ogg_memory_tell};

OggDecoder* new_decoder()
{
    auto* d = static_cast<OggDecoder*>(std::calloc(1, sizeof(OggDecoder)));
    if (d)
        d->bitstream = -1;
    return d;
}

void read_info(OggDecoder* d)
{
    vorbis_info* vi = ov_info(&d->vf, -1);
    d->stereo = vi && vi->channels > 1 ? -1 : 0;
    d->frequency = vi && vi->rate > 0 && vi->rate <= OGG_RATE_MAX ? static_cast<int32_t>(vi->rate) : 0;
}

// Every link of a chained stream must share the first one's channels and rate, or the frames
// would be read into the sample with the wrong width or play at the wrong speed.
bool links_fit(OggDecoder* d)
{
    vorbis_info* first = ov_info(&d->vf, 0);
    if (!first || first->channels < 1 || first->channels > OGG_CHANNELS_MAX)
        return false;
    if (first->rate < 1 || first->rate > OGG_RATE_MAX || first->rate != d->frequency)
        return false;
    for (long link = 1; link < ov_streams(&d->vf); ++link) {
        vorbis_info* vi = ov_info(&d->vf, link);
        if (!vi || vi->channels != first->channels || vi->rate != first->rate)
            return false;
    }
    return true;
}

// Sample frames of the whole stream; 0 when the count is absent, negative or past the limits.
int64_t frames_to_decode(OggDecoder* d)
{
    if (!links_fit(d))
        return 0;
    int64_t frames = ov_pcm_total(&d->vf, -1);
    int64_t frame_bytes = d->stereo ? 4 : 2;
    if (frames <= 0 || frames > OGG_SECONDS_MAX * d->frequency || frames * frame_bytes > DECODED_BYTES_MAX)
        return 0;
    return frames;
}

// Fills `bytes` at `out` from the stream's start; false on a decoding error.
bool read_pcm(OggDecoder* d, char* out, int64_t bytes)
{
    int holes = 0;
    while (bytes > 0) {
        int bitstream = d->bitstream;
        long got = ov_read(&d->vf, out, static_cast<int>(std::min<int64_t>(bytes, INT_MAX)), 0, 2, 0, &bitstream);
        d->bitstream = bitstream;
        if (got == 0)
            return true;
        if (got == OV_HOLE && ++holes <= HOLES_MAX)
            continue;
        if (got < 0)
            return false;
        out += got;
        bytes -= got;
    }
    return true;
}

} // namespace

size_t ogg_memory_read(void* dest, size_t size, size_t count, void* source)
{
    auto* d = static_cast<OggDecoder*>(source);
    if (size == 0)
        return 0;
    size_t left = static_cast<size_t>(d->mem_size) - static_cast<size_t>(d->mem_pos - d->mem_start);
    size_t whole = std::min(count, left / size);
    std::memcpy(dest, d->mem_pos, whole * size);
    d->mem_pos += whole * size;
    return whole;
}

int ogg_memory_seek(void* source, ogg_int64_t offset, int origin)
{
    auto* d = static_cast<OggDecoder*>(source);
    const int64_t bases[] = {0, d->mem_pos - d->mem_start, d->mem_size};
    if (origin < SEEK_SET || origin > SEEK_END)
        return -1;
    int64_t base = bases[origin];
    // Offsets are compared, never added to the pointer first: a far target must not wrap.
    if (offset < -base || offset > d->mem_size - base)
        return -1;
    d->mem_pos = d->mem_start + (base + offset);
    return 0;
}

int ogg_memory_close(void* source)
{
    auto* d = static_cast<OggDecoder*>(source);
    d->mem_pos = d->mem_start;
    return 0;
}

long ogg_memory_tell(void* source)
{
    auto* d = static_cast<OggDecoder*>(source);
    return static_cast<long>(d->mem_pos - d->mem_start);
}

OggDecoder* ogg_open_memory(const void* data, long size)
{
    if (!data || size <= 0 || size > INT32_MAX)
        return nullptr;
    OggDecoder* d = new_decoder();
    if (!d)
        return nullptr;
    d->mem_start = d->mem_pos = static_cast<const unsigned char*>(data);
    d->mem_size = static_cast<int32_t>(size);
    if (ov_open_callbacks(d, &d->vf, nullptr, 0, MEMORY_CALLBACKS) != 0) {
        std::free(d);
        return nullptr;
    }
    read_info(d);
    return d;
}

OggDecoder* ogg_open_file(FILE* f)
{
    if (!f)
        return nullptr;
    OggDecoder* d = new_decoder();
    if (!d)
        return nullptr;
    long at = std::ftell(f);
    if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        d->mem_size = static_cast<int32_t>(std::clamp<long>(std::ftell(f), 0, INT32_MAX));
        std::fseek(f, at, SEEK_SET);
    }
    // On failure vorbisfile leaves the file open: it stays the caller's.
    if (ov_open(f, &d->vf, nullptr, 0) != 0) {
        std::free(d);
        return nullptr;
    }
    read_info(d);
    return d;
}

SAMPLE* ogg_decode_sample(OggDecoder* d)
{
    int64_t frames = d ? frames_to_decode(d) : 0;
    if (frames == 0)
        return nullptr;
    SAMPLE* s = create_sample(16, d->stereo ? TRUE : FALSE, d->frequency, static_cast<int>(frames));
    if (!s)
        return nullptr;
    int64_t words = frames * (d->stereo ? 2 : 1);
    ov_raw_seek(&d->vf, 0);
    std::fill_n(static_cast<uint16_t*>(s->data), words, static_cast<uint16_t>(SILENCE));
    bool ok = read_pcm(d, static_cast<char*>(s->data), words * 2);
    ov_raw_seek(&d->vf, 0);
    if (!ok) {
        destroy_sample(s);
        return nullptr;
    }
    return s;
}

void ogg_close(OggDecoder* d)
{
    if (!d)
        return;
    ov_clear(&d->vf);
    std::free(d);
}
