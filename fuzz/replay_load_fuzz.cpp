// libFuzzer target of the replay loader: any bytes, as a file a player was handed.
// Each input is written to a scratch file and loaded with replay_load; then, so that the fuzzer also
// gets past the checksum, loaded again with its checksum field made to fit (forged_seal). A record that
// loads must encode back to exactly the bytes it came from (what follows its last step excepted).
// Build (clang): clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I src -I tests
//   fuzz/replay_load_fuzz.cpp src/replay/replay_file.cpp src/core/replay.cpp src/shell/files.cpp
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "persist/replay_file.h"
#include "support/forged_replay.h"

namespace {

const std::string& scratch_path()
{
    // In memory where the system offers it: a disk file per input runs 40 times slower.
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static const std::string path = dir + "/replay_load_fuzz." + std::to_string(getpid()) + ".krp";
    static const bool removed_at_exit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removed_at_exit;
    return path;
}

void write_file(const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(scratch_path().c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
}

// Loads the bytes from a file; a record that loads must be exactly what its bytes say.
void load_and_check(const std::vector<unsigned char>& bytes)
{
    write_file(bytes);
    Replay* r = replay_load(scratch_path().c_str());
    if (r == nullptr)
        return;
    if (std::memchr(r->player_name, 0, 32) == nullptr || std::memchr(r->date, 0, 32) == nullptr)
        std::abort();
    const std::vector<unsigned char> again = replay_encode(r);
    if (again.size() > bytes.size() || std::memcmp(again.data(), bytes.data(), again.size()) != 0)
        std::abort();
    if (replay_checksum(r) != r->checksum)
        std::abort();
    replay_free(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    load_and_check(bytes);
    if (forged_seal(bytes))
        load_and_check(bytes);
    int32_t value;
    replay_peek(scratch_path().c_str(), REPLAY_PEEK_SCORE, &value);
    return 0;
}
