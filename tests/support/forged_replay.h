#pragma once
// Replay files as a cheat would hand them over: bytes of a file changed, then the checksum made to fit
// again, so that the loader takes them and only the replay check can tell. No test framework needed:
// the fuzz targets seal their inputs with it too.
#include <cstdint>
#include <cstring>
#include <vector>

#include "persist/bytes.h"
#include "replay/replay_file.h"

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

// Sets the checksum field to what the other bytes sum to, read as the loader reads them, whatever the
// step count allows; false when the bytes are shorter than a header or than the steps they announce.
inline bool forged_seal(std::vector<unsigned char>& file)
{
    if (file.size() < std::size_t(REPLAY_HEADER_SIZE))
        return false;
    const int32_t n = forged_get(file, REPLAY_AT_STEP_COUNT);
    if (n < 0 || std::size_t(n) > (file.size() - REPLAY_HEADER_SIZE) / REPLAY_STEP_SIZE)
        return false;
    Replay r{};
    std::memcpy(r.player_name, &file[REPLAY_AT_NAME], sizeof r.player_name);
    std::memcpy(r.date, &file[REPLAY_AT_DATE], sizeof r.date);
    const struct {
        int at;
        int32_t Replay::*field;
    } fields[] = {{REPLAY_AT_SCORE, &Replay::score}, {REPLAY_AT_FLOOR, &Replay::floor},
                  {REPLAY_AT_COMBO, &Replay::combo}, {REPLAY_AT_REJUMP, &Replay::rejump},
                  {REPLAY_AT_SEED, &Replay::seed}};
    for (const auto& f : fields)
        r.*f.field = forged_get(file, std::size_t(f.at));
    std::vector<ReplayStep> steps(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; i++)
        steps[std::size_t(i)] = {file[forged_step_at(i) + 4], forged_get(file, forged_step_at(i))};
    r.steps = steps.data();
    r.step_count = n;
    bytes_put_le32(&file[REPLAY_AT_CHECKSUM], replay_checksum(&r));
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
