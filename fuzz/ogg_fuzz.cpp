// Fuzz target: any bytes handed to the in-memory Ogg Vorbis decoder open, decode and close cleanly.
#include <allegro.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/ogg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OggDecoder* d = ogg_open_memory(data, static_cast<long>(size));
    if (!d)
        return 0;
    if (SAMPLE* s = ogg_decode_sample(d))
        destroy_sample(s);
    ogg_close(d);
    return 0;
}
