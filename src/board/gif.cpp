// The server's side of GIF rendering: one renderer process per GIF, fed and drained through pipes
// within a time and size limit.
#include "board/gif.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "board/board_log.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int in = -1;  // its standard input, ours to write
    int out = -1; // its standard output, ours to read
};

std::string own_path()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

// Starts the renderer with pipes on its standard input and output; pid -1 when it cannot.
Child spawn_renderer(const std::string& game_dir)
{
    Child c;
    int to_child[2];
    int from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0)
        return c;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return c;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    // Clients' sockets stay with the server: a renderer holding one would keep its connection open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string exe = own_path();
    char* const argv[] = {const_cast<char*>("krestal-board"), const_cast<char*>(GIF_RENDER_COMMAND),
                          const_cast<char*>(game_dir.c_str()), nullptr};
    if (exe.empty() || posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv, environ) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    c.in = to_child[1];
    c.out = from_child[0];
    fcntl(c.in, F_SETFL, O_NONBLOCK);
    return c;
}

// One poll round: writes what the child's input takes, reads what its output has. False once the
// output has ended (or failed).
bool pump(Child& c, const Bytes& file, std::size_t& written, Bytes& gif, int wait_ms)
{
    pollfd fds[2] = {{c.out, POLLIN, 0}, {c.in, POLLOUT, 0}};
    if (poll(fds, c.in >= 0 ? 2 : 1, wait_ms) < 0)
        return errno == EINTR;
    if (c.in >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
        const ssize_t n = write(c.in, file.data() + written, file.size() - written);
        written += n > 0 ? std::size_t(n) : 0;
        if (n < 0 || written == file.size()) {
            close(c.in);
            c.in = -1;
        }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        unsigned char buffer[65536];
        const ssize_t n = read(c.out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        gif.insert(gif.end(), buffer, buffer + n);
    }
    return true;
}

// Feeds the file and collects the GIF until the child ends its output, the time runs out or the GIF
// grows too large; then the child is ended if need be and reaped. True when it wrote a whole GIF.
bool run_renderer(Child& c, const Bytes& file, Bytes& gif, std::string& problem)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::seconds(GIF_RENDER_SECONDS);
    std::size_t written = 0;
    bool ended = false;
    while (!ended && clock::now() < deadline && gif.size() <= GIF_MAX_BYTES)
        ended = !pump(c, file, written, gif, 200);
    if (!ended)
        kill(c.pid, SIGKILL);
    if (c.in >= 0)
        close(c.in);
    close(c.out);
    int status = 0;
    waitpid(c.pid, &status, 0);
    problem = ended ? "the renderer failed" : gif.size() > GIF_MAX_BYTES ? "the GIF grew too large" : "rendering took too long";
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !gif.empty();
}

} // namespace

GifMaker gif_maker(const std::string& game_dir)
{
    return [game_dir](const Bytes& file, Bytes& gif, std::string& problem) {
        Child c = spawn_renderer(game_dir);
        if (c.pid < 0) {
            problem = "the renderer could not be started";
            if (c.in >= 0)
                close(c.in);
            if (c.out >= 0)
                close(c.out);
            return false;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool made = run_renderer(c, file, gif, problem);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (made)
            board_log("rendered a GIF of %zu bytes in %.1f s", gif.size(), seconds);
        else
            board_log("GIF render failed after %.1f s: %s", seconds, problem.c_str());
        return made;
    };
}

std::string gif_default_game_dir()
{
    std::string dir = own_path();
    dir = dir.substr(0, dir.rfind('/') + 1);
    return access((dir + "data/data.dat").c_str(), R_OK) == 0 ? dir : dir + "game";
}
