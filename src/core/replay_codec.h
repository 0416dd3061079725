#pragma once
// The replay file's bytes (.krp): a 98-byte little-endian header, then each step as its 4-byte repeat
// and 1-byte state. Encoding and validation only: no files (persist/replay_file.h reads and writes them).
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/replay.h"

constexpr char REPLAY_FILE_MAGIC[6] = {'K', 'R', 'P', '1', '3', '0'}; // the first bytes, no terminator
constexpr int REPLAY_HEADER_SIZE = 98;
constexpr int REPLAY_STEP_SIZE = 5;
// Offsets of the header fields in the file.
constexpr int REPLAY_AT_MAGIC = 0;
constexpr int REPLAY_AT_STEP_COUNT = 6;
constexpr int REPLAY_AT_NAME = 10;
constexpr int REPLAY_AT_DATE = 42;
constexpr int REPLAY_AT_SCORE = 74;
constexpr int REPLAY_AT_FLOOR = 78;
constexpr int REPLAY_AT_COMBO = 82;
constexpr int REPLAY_AT_REJUMP = 86;
constexpr int REPLAY_AT_SEED = 90;
constexpr int REPLAY_AT_CHECKSUM = 94;
// The largest file a record can come from: the most steps replay_create will allocate.
constexpr long REPLAY_FILE_MAX_BYTES = REPLAY_HEADER_SIZE + long(REPLAY_STEP_SIZE) * REPLAY_MAX_STEPS;
// The hidden part of a stamped date, the same in every replay (15 characters).
constexpr char REPLAY_DATE_MARK[] = "Krestal 130 krp";

// The most characters of a typed player name a saved or renamed replay keeps.
constexpr int REPLAY_TYPED_NAME_CHARS = 30;
// The record's player name: `name` cut to REPLAY_TYPED_NAME_CHARS, the rest of the field zeroed.
void replay_set_player_name(Replay* replay, const char* name);

// The validation sum over the header values, name, date and the first step_count steps, in wrapping
// unsigned 32-bit arithmetic.
uint32_t replay_checksum(const Replay* replay);
// Stamps `date` (32 bytes) with the day of `when`: " 5 Nov 2005", NUL, two spaces, REPLAY_DATE_MARK,
// a space and a NUL; byte 31 keeps its value.
void replay_stamp_date(char* date, const std::tm& when);
// The file's bytes for the record's first `step_count` steps with the record's own step_count and checksum.
std::vector<unsigned char> replay_encode(const Replay* replay);
// What is wrong with a replay file's bytes.
enum ReplayFault {
    REPLAY_FAULT_NONE,
    REPLAY_FAULT_NOT_A_REPLAY, // shorter than a header, or without the replay magic
    REPLAY_FAULT_STEP_COUNT,   // a step count that is negative, larger than the bytes hold or than a record takes
    REPLAY_FAULT_TEXT,         // the name or the date without its NUL
    REPLAY_FAULT_CHECKSUM,     // the stored checksum is not the sum of the contents
    REPLAY_FAULT_NO_MEMORY,
};

// A validated record from a file's bytes, or null: wrong magic, a step count that is negative, larger
// than the bytes hold or than replay_create allows, a name or date without its NUL, a checksum mismatch,
// or no memory. Bytes after the last step are ignored.
Replay* replay_decode(const unsigned char* bytes, std::size_t size);
// The record as the bytes hold it, whatever its checksum, with what replay_decode would refuse in *fault.
// A record comes back for REPLAY_FAULT_NONE, _TEXT (the texts then end at their last byte) and _CHECKSUM.
Replay* replay_decode_unchecked(const unsigned char* bytes, std::size_t size, ReplayFault* fault);
