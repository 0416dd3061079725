// The renderer process: a replay file on standard input, its GIF on standard output.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "board/gif.h"
#include "board/submission.h"
#include "render/replay_render.h"
#include "replay/replay_file.h"
#include "shell/log.h"


namespace {

// Reads standard input to its end, but stops once more than SUBMISSION_MAX_BYTES are held, so the
// bytes kept can exceed that limit by at most one 64 KiB read.
Bytes read_input()
{
    Bytes bytes;
    unsigned char buffer[65536];
    ssize_t n;
    while ((n = read(0, buffer, sizeof buffer)) > 0 && bytes.size() <= SUBMISSION_MAX_BYTES)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

// The sink replay_render_gif writes the GIF through; false when standard output takes fewer bytes
// than given.
bool write_output(const unsigned char* bytes, std::size_t size)
{
    return std::fwrite(bytes, 1, size, stdout) == size;
}

int render(const Replay& replay)
{
    ReplayRenderSettings settings;
    settings.ticks_per_frame = GIF_TICKS_PER_FRAME;
    settings.max_frames = GIF_MAX_FRAMES;
    settings.width = GIF_WIDTH;
    settings.height = GIF_HEIGHT;
    const ReplayRenderResult result = replay_render_gif(replay, settings, write_output);
    // Exit status 0 only when the render finished and the flush succeeded, since bytes still
    // buffered after fwrite can fail on their way out.
    return result == REPLAY_RENDER_DONE && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int gif_render_main(int argc, char** argv)
{
    const Bytes file = read_input();
    Replay* replay = replay_decode(file.data(), file.size());
    const char* problem = "not a replay";
    log_to_file = 0; // a game folder's log.txt is the game's
    set_uformat(U_ASCII); // the game's fonts are single-byte
    // The checks short-circuit in order, so Allegro is installed only after the replay decodes and
    // the chdir to argv[2] succeeds.
    if (argc != 3 || replay == nullptr || chdir(argv[2]) != 0 || install_allegro(SYSTEM_NONE, &errno, atexit) != 0 ||
        !replay_render_open(nullptr, &problem)) {
        std::fprintf(stderr, "krestal-board renderer: %s\n", problem);
        replay_free(replay);
        return 1;
    }
    const int rc = render(*replay);
    replay_render_close();
    replay_free(replay);
    return rc;
}
