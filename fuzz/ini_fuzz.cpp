// krestal.ini as a player might hand it over: any bytes. Loading gives settings in their ranges (a
// leaderboard server only as a valid address); a save succeeds and reads back as what was loaded, with the scale
// changed by the save; a second save of the same settings writes the same file, so what other builds wrote neither
// drifts nor grows.
#include <cstdint>

#include "persist/ini_file.h"
#include "platform/files.h"
#include "scratch.h"

namespace {

void check_loaded()
{
    fuzz::expect(ini_settings.display.scale >= INI_SCALE_FITS && ini_settings.display.scale <= INI_SCALE_MAX,
                 "display scale out of range");
    const IniLeaderboard& board = ini_settings.leaderboard;
    fuzz::expect(board.server.empty() || ini_url_valid(board.server), "a leaderboard server that is no address");
    fuzz::expect(board.send >= INI_SEND_ASK && board.send <= INI_SEND_NEVER, "leaderboard send out of range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start();
    fuzz::write_file(INI_FILE_NAME, data, size);
    ini_load();
    check_loaded();
    // A scale other than the one loaded, from the input's first byte.
    const int scale = (ini_settings.display.scale + 1 + (size ? data[0] : 0) % INI_SCALE_MAX) % (INI_SCALE_MAX + 1);
    ini_settings.display.scale = scale;
    fuzz::expect(ini_save() == 0, "ini_save failed");
    const std::vector<unsigned char> once = file_read_all(INI_FILE_NAME, INI_FILE_MAX_BYTES);
    fuzz::expect(!once.empty(), "a saved krestal.ini cannot be read back whole");
    const IniLeaderboard board = ini_settings.leaderboard;
    ini_load();
    fuzz::expect(ini_settings.display.scale == scale, "a saved scale reads back differently");
    fuzz::expect(ini_settings.leaderboard.server == board.server && ini_settings.leaderboard.send == board.send &&
                     ini_settings.leaderboard.ca_file == board.ca_file,
                 "the leaderboard settings read back differently");
    fuzz::expect(ini_save() == 0, "ini_save failed on a saved file");
    fuzz::expect(file_read_all(INI_FILE_NAME, INI_FILE_MAX_BYTES) == once, "a second save wrote another file");
    return 0;
}
