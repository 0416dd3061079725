// Replay files: encoding, validation, loading, saving and the header peek.
#include "replay/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "persist/bytes.h"
#include "shell/files.h"

namespace {

const char REPLAY_MAGIC[6] = {'K', 'R', 'P', '1', '3', '0'};
const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const TEMP_SUFFIX = ".tmp";

// Checksum constants: fixed for good, or older replays stop loading.
constexpr uint32_t SUM_SCORE = 7919;
constexpr uint32_t SUM_FLOOR = 104729;
constexpr uint32_t SUM_COMBO = 1299709;
constexpr uint32_t SUM_REJUMP = 15485863;
constexpr uint32_t SUM_SEED = 32452843;
constexpr uint32_t SUM_ADDEND = 0x4B525031;
constexpr uint32_t SUM_TEXT_BASE = 2654435761u;
constexpr uint32_t SUM_REPEAT = 40503;
constexpr uint32_t SUM_STATE = 97;

constexpr int TEXT_SIZE = 32;
constexpr int DATE_MARK_AT = 14;

// A text byte as the sum sees it: signed 8-bit, widened.
uint32_t text_byte(char c) { return uint32_t(int32_t(static_cast<signed char>(c))); }

struct HeaderField {
    int at;
    int32_t Replay::*field;
};
// One table of the five integer fields and their header offsets, walked by both decode_header and
// replay_encode, so the two cannot drift apart on order or place.
constexpr HeaderField INT_FIELDS[] = {
    {REPLAY_AT_SCORE, &Replay::score},   {REPLAY_AT_FLOOR, &Replay::floor}, {REPLAY_AT_COMBO, &Replay::combo},
    {REPLAY_AT_REJUMP, &Replay::rejump}, {REPLAY_AT_SEED, &Replay::seed},
};

// Looks at all 32 bytes, so a text that fills its field with no NUL is caught.
bool has_terminator(const char* text) { return std::memchr(text, 0, TEXT_SIZE) != nullptr; }

void decode_header(const unsigned char* in, Replay& r)
{
    std::memcpy(r.player_name, in + REPLAY_AT_NAME, TEXT_SIZE);
    std::memcpy(r.date, in + REPLAY_AT_DATE, TEXT_SIZE);
    for (const HeaderField& f : INT_FIELDS)
        r.*f.field = int32_t(bytes_get_le32(in + f.at));
    r.checksum = bytes_get_le32(in + REPLAY_AT_CHECKSUM);
}

// Expects r.steps to hold r.step_count entries and `in` to have that many records; each gives a
// little-endian repeat count, then one state byte at offset 4.
void decode_steps(const unsigned char* in, Replay& r)
{
    for (int32_t i = 0; i < r.step_count; i++, in += REPLAY_STEP_SIZE) {
        r.steps[i].repeat = int32_t(bytes_get_le32(in));
        r.steps[i].state = in[4];
    }
}

bool write_all(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so a descriptor that takes nothing cannot spin
        // the loop; interrupted writes are retried and partial ones resumed.
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Writes the whole file under `temp`, forces it to the disk and puts it at `path`. A symlink or a
// folder planted at `temp` is refused and left alone; a temporary file of ours never stays behind.
bool write_and_replace(const std::string& temp, const char* path, const std::vector<unsigned char>& bytes)
{
    // O_TRUNC empties a leftover temporary file before it is rewritten.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is released on every path; its own
    // error still counts.
    ok = (::close(fd) == 0) && ok;
    // The rename comes only after fsync, so `path` holds either the whole old file or the whole
    // new one.
    ok = ok && std::rename(temp.c_str(), path) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// Keeps the date of the replay already at `path`; when there is none or it does not decode,
// replay->date stays as it was.
void take_date_of_file(const char* path, Replay* replay)
{
    Replay* old = replay_load(path);
    if (old == nullptr)
        return;
    std::strcpy(replay->date, old->date); // the loader made sure of the NUL
    replay_free(old);
}

void stamp_today(char* date)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be had, the date is left untouched.
    if (localtime_r(&now, &local) != nullptr)
        replay_stamp_date(date, local);
}

} // namespace

// All arithmetic is unsigned and wraps modulo 2^32: the header integers are weighted by their own
// constants, each text position j mixes its date and name bytes with j, and each step is weighted
// by its index.
uint32_t replay_checksum(const Replay* r)
{
    uint32_t sum = uint32_t(r->score) * SUM_SCORE + uint32_t(r->floor) * SUM_FLOOR + uint32_t(r->combo) * SUM_COMBO +
                   uint32_t(r->rejump) * SUM_REJUMP + uint32_t(r->seed) * SUM_SEED + SUM_ADDEND;
    for (uint32_t j = 0; j < uint32_t(TEXT_SIZE); j++)
        sum += (text_byte(r->date[j]) + j) * (text_byte(r->player_name[j]) + j) * (SUM_TEXT_BASE * (j + 1));
    for (int32_t c = 0; c < r->step_count; c++)
        sum += uint32_t(c) * (SUM_REPEAT * uint32_t(r->steps[c].repeat) + SUM_STATE * r->steps[c].state);
    return sum;
}

void replay_stamp_date(char* date, const std::tm& when)
{
    // Thirty spaces, the mark at DATE_MARK_AT and a NUL at index 30: a fixed layout, whatever date
    // is written in front.
    std::memset(date, ' ', 30);
    std::memcpy(date + DATE_MARK_AT, REPLAY_DATE_MARK, sizeof REPLAY_DATE_MARK - 1);
    date[30] = 0;
    // A tm_mon outside 0..11 would index past MONTHS, so it falls back to the first month.
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    char visible[TEXT_SIZE];
    std::snprintf(visible, sizeof visible, "%2d %3s %4d", when.tm_mday, MONTHS[month], when.tm_year + 1900);
    // Twelve bytes at most: the visible date and its NUL stop before the spaces in front of the mark.
    std::size_t n = std::strlen(visible);
    // A two-digit day and a four-digit year give 2+1+3+1+4 = 11 bytes, exactly DATE_MARK_AT - 3; a
    // longer text is cut to 11, so its NUL lands at date[11], before the spaces ahead of the mark.
    if (n > DATE_MARK_AT - 3)
        n = DATE_MARK_AT - 3;
    std::memcpy(date, visible, n);
    date[n] = 0;
}

std::vector<unsigned char> replay_encode(const Replay* r)
{
    // A negative step_count encodes as no steps.
    const int32_t n = r->step_count > 0 ? r->step_count : 0;
    std::vector<unsigned char> out(REPLAY_HEADER_SIZE + std::size_t(REPLAY_STEP_SIZE) * n);
    std::memcpy(out.data() + REPLAY_AT_MAGIC, r->magic, sizeof REPLAY_MAGIC);
    bytes_put_le32(out.data() + REPLAY_AT_STEP_COUNT, uint32_t(n));
    std::memcpy(out.data() + REPLAY_AT_NAME, r->player_name, TEXT_SIZE);
    std::memcpy(out.data() + REPLAY_AT_DATE, r->date, TEXT_SIZE);
    for (const HeaderField& f : INT_FIELDS)
        bytes_put_le32(out.data() + f.at, uint32_t(r->*f.field));
    // The stored checksum is written as it is, not recomputed; replay_save sets it just before
    // calling here.
    bytes_put_le32(out.data() + REPLAY_AT_CHECKSUM, r->checksum);
    unsigned char* step = out.data() + REPLAY_HEADER_SIZE;
    for (int32_t i = 0; i < n; i++, step += REPLAY_STEP_SIZE) {
        bytes_put_le32(step, uint32_t(r->steps[i].repeat));
        step[4] = r->steps[i].state;
    }
    return out;
}

Replay* replay_decode_unchecked(const unsigned char* bytes, std::size_t size, ReplayFault* fault)
{
    *fault = REPLAY_FAULT_NOT_A_REPLAY;
    if (size < std::size_t(REPLAY_HEADER_SIZE) || std::memcmp(bytes, REPLAY_MAGIC, sizeof REPLAY_MAGIC) != 0)
        return nullptr;
    *fault = REPLAY_FAULT_STEP_COUNT;
    // The count must fit whole records in the bytes after the header, and bytes short of a record
    // are ignored; the subtraction below cannot wrap, since size is at least REPLAY_HEADER_SIZE
    // here.
    const int32_t n = int32_t(bytes_get_le32(bytes + REPLAY_AT_STEP_COUNT));
    // The count is checked against the bytes before anything is allocated for it.
    if (n < 0 || std::size_t(n) > (size - REPLAY_HEADER_SIZE) / REPLAY_STEP_SIZE || n > REPLAY_MAX_STEPS)
        return nullptr;
    *fault = REPLAY_FAULT_NO_MEMORY;
    Replay* r = replay_create(n);
    if (r == nullptr)
        return nullptr;
    decode_header(bytes, *r);
    decode_steps(bytes + REPLAY_HEADER_SIZE, *r);
    // The sum is taken over the raw text bytes, before any NUL is forced in below.
    const bool sum_fits = replay_checksum(r) == r->checksum;
    *fault = sum_fits ? REPLAY_FAULT_NONE : REPLAY_FAULT_CHECKSUM;
    // A text fault outranks a checksum fault; either way the replay is returned, and the caller
    // owns it and must free it.
    if (!has_terminator(r->player_name) || !has_terminator(r->date)) {
        *fault = REPLAY_FAULT_TEXT;
        r->player_name[TEXT_SIZE - 1] = 0;
        r->date[TEXT_SIZE - 1] = 0;
    }
    return r;
}

Replay* replay_decode(const unsigned char* bytes, std::size_t size)
{
    ReplayFault fault;
    Replay* r = replay_decode_unchecked(bytes, size, &fault);
    if (fault != REPLAY_FAULT_NONE) {
        replay_free(r);
        return nullptr;
    }
    return r;
}

Replay* replay_load(const char* path)
{
    const std::vector<unsigned char> bytes = file_read_all(path, REPLAY_FILE_MAX_BYTES);
    // An empty read gives null without decoding, and any fault replay_decode finds gives null too.
    return bytes.empty() ? nullptr : replay_decode(bytes.data(), bytes.size());
}

int replay_save(const char* path, Replay* replay, int32_t step_count, int stamp_date)
{
    if (step_count < 0 || step_count > REPLAY_MAX_STEPS)
        return -1;
    if (stamp_date)
        stamp_today(replay->date);
    else
        take_date_of_file(path, replay);
    replay->step_count = step_count;
    // The checksum is computed last, once the date and step count it covers are final.
    replay->checksum = replay_checksum(replay);
    const std::string temp = std::string(path) + TEMP_SUFFIX;
    return write_and_replace(temp, path, replay_encode(replay)) ? 0 : -1;
}

ReplayPeek replay_peek(const char* path, int which, int32_t* value)
{
    *value = 0;
    unsigned char header[REPLAY_HEADER_SIZE] = {};
    // A path that is not an ordinary file reports UNREADABLE with value 0.
    FILE* f = file_is_regular(path) ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr)
        return REPLAY_PEEK_UNREADABLE;
    const std::size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    // Only the magic has to be present: a shorter file leaves the rest of the header zeroed, so
    // fields past its end read as 0. The checksum is not checked.
    if (got < sizeof REPLAY_MAGIC || std::memcmp(header, REPLAY_MAGIC, sizeof REPLAY_MAGIC) != 0) {
        *value = -1;
        return REPLAY_PEEK_NOT_A_REPLAY;
    }
    // An unknown `which` leaves at as 0, so the value stays 0 yet REPLAY_PEEK_VALUE is still
    // reported.
    const int at = which == REPLAY_PEEK_SCORE ? REPLAY_AT_SCORE
                   : which == REPLAY_PEEK_COMBO ? REPLAY_AT_COMBO
                   : which == REPLAY_PEEK_FLOOR ? REPLAY_AT_FLOOR : 0;
    if (at != 0)
        *value = int32_t(bytes_get_le32(header + at));
    return REPLAY_PEEK_VALUE;
}

void replay_set_player_name(Replay* replay, const char* name)
{
    // Zeroing first makes every byte after the copied name 0, which matters because the checksum
    // covers all 32 bytes.
    std::memset(replay->player_name, 0, sizeof replay->player_name);
    std::strncpy(replay->player_name, name, REPLAY_TYPED_NAME_CHARS);
}
