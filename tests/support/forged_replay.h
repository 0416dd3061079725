#pragma once
// Replay files as a cheat would hand them over: bytes of a file changed, then the checksum made to fit
// again, so that the loader takes them and only the replay check can tell. No test framework needed:
// the fuzz targets seal their inputs with it too.
#include <cstdint>
#include <vector>

#include "core/bytes.h"
#include "persist/replay_file.h"

// Offset of step `step`'s run length in a file; its state byte follows the four bytes of the run length.
inline std::size_t forged_step_at(int32_t step)
{
    return std::size_t(REPLAY_HEADER_SIZE) + std::size_t(REPLAY_STEP_SIZE) * std::size_t(step);
}

// The little-endian int32 at `at` (a header field or a run length), read and written in place.
inline int32_t forged_get(const std::vector<unsigned char>& file, std::size_t at)
{
    return int32_t(bytes_get_le32(&file[at]));
}
inline void forged_set(std::vector<unsigned char>& file, std::size_t at, int32_t value)
{
    bytes_put_le32(&file[at], uint32_t(value));
}

inline void forged_set_state(std::vector<unsigned char>& file, int32_t step, uint8_t state)
{
    file[forged_step_at(step) + 4] = state;
}

// Sets the checksum field to what the other bytes sum to, decoded as the loader decodes them; false
// when the loader would refuse the bytes before their checksum (no magic, a step count they cannot hold).
inline bool forged_seal(std::vector<unsigned char>& file)
{
    ReplayFault fault;
    Replay* r = replay_decode_unchecked(file.data(), file.size(), &fault);
    if (r == nullptr)
        return false;
    bytes_put_le32(&file[REPLAY_AT_CHECKSUM], replay_checksum(r));
    replay_free(r);
    return true;
}

// `file` with `change` applied to its bytes and, where the bytes still hold their steps, a fitting checksum.
template <class Change>
std::vector<unsigned char> forged(std::vector<unsigned char> file, Change change)
{
    change(file);
    forged_seal(file);
    return file;
}
