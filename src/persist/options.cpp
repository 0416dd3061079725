#include "persist/options.h"

#include <allegro.h>
#include <cstring>

#include "core/bytes.h"

Options options;
int32_t browser_sort_key = 1;

namespace {
// Slots 0..7 in file order; the checksum covers exactly these.
int32_t Options::*const CHECKED_SLOTS[] = {
    &Options::music_volume, &Options::sound_volume, &Options::eye_candy,       &Options::rejump,
    &Options::fullscreen,   &Options::start_floor,  &Options::max_start_floor, &Options::reserved,
};
constexpr int CHECKED_COUNT = int(sizeof CHECKED_SLOTS / sizeof CHECKED_SLOTS[0]);
constexpr int CHARACTER_OFFSET = 32;
constexpr int CHECKSUM_OFFSET = 96;
constexpr int SORT_KEY_OFFSET = 100;
constexpr int32_t SORT_KEY_FIRST = 1;
constexpr int32_t SORT_KEY_LAST = 4;

void decode(Options& o, const unsigned char* in)
{
    for (int i = 0; i < CHECKED_COUNT; i++)
        o.*CHECKED_SLOTS[i] = int32_t(bytes_get_le32(in + 4 * i));
    std::memcpy(o.character, in + CHARACTER_OFFSET, sizeof o.character);
    o.checksum = int32_t(bytes_get_le32(in + CHECKSUM_OFFSET));
    o.replay_sort_key = int32_t(bytes_get_le32(in + SORT_KEY_OFFSET));
}

bool within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The menus and the drawing index tables and datafile objects with these values, so a
// record that passes its checksum must still hold them in range.
bool values_in_range(const Options& o)
{
    return within(o.music_volume, 0, 250) && within(o.sound_volume, 0, 250) && within(o.eye_candy, 0, 2) &&
           within(o.max_start_floor, 0, 9) && within(o.start_floor, 0, o.max_start_floor);
}
} // namespace

void options_set_defaults(Options* o)
{
    o->music_volume = 150;
    o->sound_volume = 150;
    o->eye_candy = 0;
    o->rejump = 1;
    o->fullscreen = 0;
    o->start_floor = 0;
    o->max_start_floor = 0;
    o->reserved = 0;
    std::memset(o->character, 0, sizeof o->character);
    std::strcpy(o->character, DEFAULT_CHARACTER);
    o->replay_sort_key = 1;
}

int32_t options_checksum(const Options* o)
{
    uint32_t sum = 0;
    for (int32_t Options::*slot : CHECKED_SLOTS)
        sum += uint32_t(o->*slot);
    return int32_t((sum + uint32_t(OPTIONS_CHECKSUM_ADDEND)) * uint32_t(OPTIONS_CHECKSUM_FACTOR));
}

void options_encode(const Options* o, unsigned char out[OPTIONS_FILE_SIZE])
{
    for (int i = 0; i < CHECKED_COUNT; i++)
        bytes_put_le32(out + 4 * i, uint32_t(o->*CHECKED_SLOTS[i]));
    std::memcpy(out + CHARACTER_OFFSET, o->character, sizeof o->character);
    bytes_put_le32(out + CHECKSUM_OFFSET, uint32_t(o->checksum));
    bytes_put_le32(out + SORT_KEY_OFFSET, uint32_t(o->replay_sort_key));
}

int options_read(Options* o, PACKFILE* file)
{
    // Bytes a short file does not supply keep what the record held before.
    unsigned char stored[OPTIONS_FILE_SIZE];
    options_encode(o, stored);
    const long got = pack_fread(stored, OPTIONS_FILE_SIZE, file);
    decode(*o, stored);
    int taken = 1;
    // A record cut short is damaged even when the bytes left over happen to match.
    if (got != OPTIONS_FILE_SIZE || o->checksum != options_checksum(o) || !values_in_range(*o)) {
        options_set_defaults(o);
        o->checksum = options_checksum(o);
        taken = 0;
    }
    // Neither is covered by the checksum: keep them usable whatever the file held.
    o->character[sizeof o->character - 1] = 0;
    if (!within(o->replay_sort_key, SORT_KEY_FIRST, SORT_KEY_LAST))
        o->replay_sort_key = 1;
    browser_sort_key = o->replay_sort_key;
    return taken;
}

int options_write(Options* o, PACKFILE* file)
{
    o->replay_sort_key = browser_sort_key;
    o->checksum = options_checksum(o);
    unsigned char stored[OPTIONS_FILE_SIZE];
    options_encode(o, stored);
    return pack_fwrite(stored, OPTIONS_FILE_SIZE, file) == OPTIONS_FILE_SIZE ? 0 : -1;
}
