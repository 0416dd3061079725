// Replay files: loading, saving beside and in place of the old file, and the header peek.
#include "persist/replay_file.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "platform/files.h"

namespace {

void take_date_of_file(const char* path, Replay* replay)
{
    Replay* old = replay_load(path);
    if (old == nullptr)
        return;
    std::strcpy(replay->date, old->date); // the loader made sure of the NUL
    replay_free(old);
}

// The date stays as it was when the local time cannot be had.
void stamp_today(char* date)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr)
        replay_stamp_date(date, local);
}

} // namespace

Replay* replay_load(const char* path)
{
    const std::vector<unsigned char> bytes = file_read_all(path, REPLAY_FILE_MAX_BYTES);
    return bytes.empty() ? nullptr : replay_decode(bytes.data(), bytes.size());
}

int replay_save(const char* path, Replay* replay, int32_t step_count, int stamp_date)
{
    // An out-of-range count is refused before anything in the record changes, so a refused save
    // leaves it intact.
    if (step_count < 0 || step_count > REPLAY_MAX_STEPS)
        return -1;
    // The checksum is computed only after the date and step_count are settled, so it covers their
    // final values.
    if (stamp_date)
        stamp_today(replay->date);
    else
        take_date_of_file(path, replay);
    replay->step_count = step_count;
    replay->checksum = replay_checksum(replay);
    return file_write_replacing(path, replay_encode(replay)) ? 0 : -1;
}

ReplayPeek replay_peek(const char* path, int which, int32_t* value)
{
    *value = 0;
    unsigned char header[REPLAY_HEADER_SIZE] = {};
    FILE* f = file_is_regular(path) ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr)
        return REPLAY_PEEK_UNREADABLE;
    const std::size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    // A short read that still holds the whole magic passes; *value is -1 here to set it apart from
    // an unreadable path, where it stays 0.
    if (got < sizeof REPLAY_FILE_MAGIC || std::memcmp(header, REPLAY_FILE_MAGIC, sizeof REPLAY_FILE_MAGIC) != 0) {
        *value = -1;
        return REPLAY_PEEK_NOT_A_REPLAY;
    }
    // Offset 0 holds the magic, so no header value sits there and 0 can mean "no such value" for
    // an unknown `which`.
    const int at = which == REPLAY_PEEK_SCORE   ? REPLAY_AT_SCORE
                   : which == REPLAY_PEEK_COMBO ? REPLAY_AT_COMBO
                   : which == REPLAY_PEEK_FLOOR ? REPLAY_AT_FLOOR
                                                : 0;
    if (at != 0)
        *value = int32_t(bytes_get_le32(header + at));
    return REPLAY_PEEK_VALUE;
}
