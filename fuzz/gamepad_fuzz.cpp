// gamepad.txt as a player might hand it over: any bytes. A file within the size limit is read and
// every stick direction and button ends up adding one known control or nothing; a larger one is
// refused and leaves the mapping as it was.
#include <cstdint>
#include <cstring>

#include "persist/controls.h"
#include "scratch.h"

namespace {

bool mapping_value(int32_t bits)
{
    static const int32_t KNOWN[] = {0, INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT, INPUT_JUMP};
    for (int32_t known : KNOWN)
        if (bits == known)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start();
    fuzz::write_file("gamepad.txt", data, size);
    gamepad_map_set_defaults();
    int32_t defaults[GAMEPAD_MAP_SIZE];
    std::memcpy(defaults, gamepad_map, sizeof defaults);
    const int result = gamepad_map_read("gamepad.txt");
    if (size > size_t(GAMEPAD_FILE_LIMIT)) {
        fuzz::expect(result == -1, "an oversized gamepad.txt was read");
        fuzz::expect(std::memcmp(defaults, gamepad_map, sizeof defaults) == 0, "a refused file changed the mapping");
        return 0;
    }
    fuzz::expect(result == 0, "a gamepad.txt within the limit was refused");
    for (int32_t bits : gamepad_map)
        fuzz::expect(mapping_value(bits), "a mapping adds an unknown control");
    return 0;
}
