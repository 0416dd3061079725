#pragma once
// Ogg Vorbis streams, in memory or in an open file, decoded whole into ordinary samples.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

struct SAMPLE;

constexpr int OGG_CHANNELS_MAX = 2;   // mono or stereo; a frame of more channels fits no sample
constexpr long OGG_RATE_MAX = 192000; // Hz
constexpr long OGG_SECONDS_MAX = 600; // longest stream decoded; longer ones are refused

// One opened stream; owned by whoever opened it.
struct OggDecoder {
    const unsigned char* mem_start; // first byte of the in-memory stream; null for a file source
    const unsigned char* mem_pos;   // read position in memory
    int32_t mem_size;               // bytes of the stream (a file's length, measured at open)
    OggVorbis_File vf;
    int32_t bitstream; // logical bitstream of the last read; -1 before the first
    int32_t stereo;    // -1 when the stream has two channels, else 0
    int32_t frequency; // Hz
};

// Opens the stream held in `data`, which must outlive the decoder; null when it is no usable stream.
OggDecoder* ogg_open_memory(const void* data, long size);
// Opens the stream in `f` (opened "rb"); the decoder owns `f` on success, the caller keeps it on failure.
OggDecoder* ogg_open_file(FILE* f);
// The whole stream as a new 16-bit unsigned sample (silence where the stream ends early); null when
// it does not decode or is longer, faster or wider than the limits above. The decoder stays open.
SAMPLE* ogg_decode_sample(OggDecoder* d);
// Releases the decoder (and a file source's FILE).
void ogg_close(OggDecoder* d);

// The memory source handed to vorbisfile; the data source is the decoder.
// Copies whole elements from the read position; the count copied, 0 at the end.
size_t ogg_memory_read(void* dest, size_t size, size_t count, void* source);
// Moves to start + offset, position + offset or end + offset (origin 0, 1, 2) when that lies
// inside the data, its end included: 0; -1 and no move otherwise.
int ogg_memory_seek(void* source, ogg_int64_t offset, int origin);
// Back to the first byte; frees nothing. 0.
int ogg_memory_close(void* source);
// Bytes from the first byte to the read position.
long ogg_memory_tell(void* source);
