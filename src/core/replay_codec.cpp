// The replay file's bytes: encoding, validation and the checksum; the same on every platform.
#include "core/replay_codec.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"

namespace {

// Indexed by tm_mon, 0 for January.
const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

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

// The size of both the player_name and the date field, in the record and in the file.
constexpr int TEXT_SIZE = 32;
// The mark fills bytes 14 to 28, leaving byte 29 a space and byte 30 the NUL.
constexpr int DATE_MARK_AT = 14;

// A text byte as the sum sees it: signed 8-bit, widened.
uint32_t text_byte(char c) { return uint32_t(int32_t(static_cast<signed char>(c))); }

// One entry per 32-bit header value, pairing its file offset with its record member. Decoding and
// encoding walk the same table, so the five values always land at the same offsets both ways.
struct HeaderField {
    int at;
    int32_t Replay::*field;
};
constexpr HeaderField INT_FIELDS[] = {
    {REPLAY_AT_SCORE, &Replay::score},   {REPLAY_AT_FLOOR, &Replay::floor}, {REPLAY_AT_COMBO, &Replay::combo},
    {REPLAY_AT_REJUMP, &Replay::rejump}, {REPLAY_AT_SEED, &Replay::seed},
};

// Scans all 32 bytes, not a C string.
bool has_terminator(const char* text) { return std::memchr(text, 0, TEXT_SIZE) != nullptr; }

void decode_header(const unsigned char* in, Replay& r)
{
    // Copied raw; a missing NUL is reported after the checksum.
    std::memcpy(r.player_name, in + REPLAY_AT_NAME, TEXT_SIZE);
    std::memcpy(r.date, in + REPLAY_AT_DATE, TEXT_SIZE);
    for (const HeaderField& f : INT_FIELDS)
        r.*f.field = int32_t(bytes_get_le32(in + f.at));
    r.checksum = bytes_get_le32(in + REPLAY_AT_CHECKSUM);
}

void decode_steps(const unsigned char* in, Replay& r)
{
    // The caller has already checked that the bytes hold step_count steps.
    for (int32_t i = 0; i < r.step_count; i++, in += REPLAY_STEP_SIZE) {
        r.steps[i].repeat = int32_t(bytes_get_le32(in));
        r.steps[i].state = in[4];
    }
}

} // namespace

uint32_t replay_checksum(const Replay* r)
{
    // Signed fields convert modulo 2^32, so negative scores or seeds sum like any other bit
    // pattern.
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
    // Only bytes 0 to 30 are written; byte 31 keeps its value.
    std::memset(date, ' ', 30);
    std::memcpy(date + DATE_MARK_AT, REPLAY_DATE_MARK, sizeof REPLAY_DATE_MARK - 1);
    date[30] = 0;
    // An out-of-range month prints as Jan.
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    char visible[TEXT_SIZE];
    // Day 5, tm_mon 10, tm_year 105 give " 5 Nov 2005", eleven characters.
    std::snprintf(visible, sizeof visible, "%2d %3s %4d", when.tm_mday, MONTHS[month], when.tm_year + 1900);
    // Twelve bytes at most: the visible date and its NUL stop before the spaces in front of the mark.
    std::size_t n = std::strlen(visible);
    // Capping at 11 keeps the NUL at byte 11 or earlier, so bytes 12 and 13 stay spaces.
    if (n > DATE_MARK_AT - 3)
        n = DATE_MARK_AT - 3;
    std::memcpy(date, visible, n);
    date[n] = 0;
}

std::vector<unsigned char> replay_encode(const Replay* r)
{
    // A negative count encodes as zero steps.
    const int32_t n = r->step_count > 0 ? r->step_count : 0;
    std::vector<unsigned char> out(REPLAY_HEADER_SIZE + std::size_t(REPLAY_STEP_SIZE) * n);
    std::memcpy(out.data() + REPLAY_AT_MAGIC, r->magic, sizeof REPLAY_FILE_MAGIC);
    bytes_put_le32(out.data() + REPLAY_AT_STEP_COUNT, uint32_t(n));
    std::memcpy(out.data() + REPLAY_AT_NAME, r->player_name, TEXT_SIZE);
    std::memcpy(out.data() + REPLAY_AT_DATE, r->date, TEXT_SIZE);
    for (const HeaderField& f : INT_FIELDS)
        bytes_put_le32(out.data() + f.at, uint32_t(r->*f.field));
    // The stored checksum is written as it is. For replay_decode to accept the bytes, the caller
    // must first set it from replay_checksum.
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
    // Each stage sets its fault before testing, so any early return reports the stage that failed.
    if (size < std::size_t(REPLAY_HEADER_SIZE) || std::memcmp(bytes, REPLAY_FILE_MAGIC, sizeof REPLAY_FILE_MAGIC) != 0)
        return nullptr;
    *fault = REPLAY_FAULT_STEP_COUNT;
    const int32_t n = int32_t(bytes_get_le32(bytes + REPLAY_AT_STEP_COUNT));
    // The count is checked against the bytes before anything is allocated for it.
    if (n < 0 || std::size_t(n) > (size - REPLAY_HEADER_SIZE) / REPLAY_STEP_SIZE || n > REPLAY_MAX_STEPS)
        return nullptr;
    *fault = REPLAY_FAULT_NO_MEMORY;
    // Allocates n steps plus spares; name, date and values are overwritten next.
    Replay* r = replay_create(n);
    if (r == nullptr)
        return nullptr;
    decode_header(bytes, *r);
    decode_steps(bytes + REPLAY_HEADER_SIZE, *r);
    // Summed over the raw texts, before any NUL is forced into them.
    const bool sum_fits = replay_checksum(r) == r->checksum;
    *fault = sum_fits ? REPLAY_FAULT_NONE : REPLAY_FAULT_CHECKSUM;
    // A text fault replaces a checksum fault in *fault.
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
    // Any fault frees the record; replay_free accepts the null of an early failure.
    if (fault != REPLAY_FAULT_NONE) {
        replay_free(r);
        return nullptr;
    }
    return r;
}

void replay_set_player_name(Replay* replay, const char* name)
{
    std::memset(replay->player_name, 0, sizeof replay->player_name);
    // strncpy copies at most 30 characters; the memset keeps bytes 30 and 31 zero, so the name
    // always ends in a NUL.
    std::strncpy(replay->player_name, name, REPLAY_TYPED_NAME_CHARS);
}
