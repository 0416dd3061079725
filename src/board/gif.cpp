// The server's side of GIF rendering: one replay tool process per GIF, fed and drained through pipes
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
#include <vector>

#include "board/board_log.h"
#include "core/playback.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int in = -1;  // its standard input, ours to write
    int out = -1; // its standard output, ours to read
};

static_assert(PLAYBACK_TICKS_PER_SECOND % GIF_TICKS_PER_FRAME == 0, "the tool takes whole frames a second");

// The tool's command line: the replay on standard input, the GIF on standard output, the board's size
// and pace.
std::vector<std::string> tool_args(const GifTool& tool)
{
    std::vector<std::string> args = {GIF_TOOL_NAME,
                                     "render",
                                     "-",
                                     "-o",
                                     "-",
                                     "--scale",
                                     GIF_SCALE,
                                     "--fps",
                                     std::to_string(PLAYBACK_TICKS_PER_SECOND / GIF_TICKS_PER_FRAME),
                                     "--max-frames",
                                     std::to_string(GIF_MAX_FRAMES)};
    if (!tool.game_dir.empty())
        args.insert(args.end(), {"--game-dir", tool.game_dir});
    return args;
}

// The two pipes to and from the tool; false with `problem` set when there are none to be had.
bool open_pipes(int to_child[2], int from_child[2], std::string& problem)
{
    if (pipe2(to_child, O_CLOEXEC) == 0 && pipe2(from_child, O_CLOEXEC) == 0)
        return true;
    problem = std::string("no pipe for the replay tool: ") + std::strerror(errno);
    if (to_child[0] >= 0) {
        close(to_child[0]);
        close(to_child[1]);
    }
    return false;
}

// Starts the tool with pipes on its standard input and output; pid -1 with `problem` set when it cannot.
Child spawn_renderer(const GifTool& tool, std::string& problem)
{
    Child c;
    int to_child[2] = {-1, -1};
    int from_child[2] = {-1, -1};
    if (!open_pipes(to_child, from_child, problem))
        return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    // Clients' sockets stay with the server: a renderer holding one would keep its connection open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::vector<std::string> args = tool_args(tool);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int error = posix_spawn(&c.pid, tool.path.c_str(), &actions, nullptr, argv.data(), environ);
    if (error != 0) {
        c.pid = -1;
        problem = "the replay tool " + tool.path + " cannot be started: " + std::strerror(error);
    }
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

// Why a tool that ended wrote no GIF; its own words are on the board's standard error before this.
std::string exit_problem(int status, const Bytes& gif)
{
    if (WIFSIGNALED(status))
        return "the replay tool was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "the replay tool failed with exit status " + std::to_string(WEXITSTATUS(status));
    return gif.empty() ? "the replay tool wrote no GIF" : "the replay tool failed";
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
    const bool made = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !gif.empty();
    problem = !ended ? (gif.size() > GIF_MAX_BYTES ? "the GIF grew too large" : "rendering took too long")
              : made ? ""
                     : exit_problem(status, gif);
    return made;
}

} // namespace

GifMaker gif_maker(const GifTool& tool)
{
    return [tool](const Bytes& file, Bytes& gif, std::string& problem) {
        Child c = spawn_renderer(tool, problem);
        if (c.pid < 0) {
            board_log("GIF render failed: %s", problem.c_str());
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

std::string gif_find_tool(const std::string& program_dir)
{
    const std::string beside = program_dir + GIF_TOOL_NAME;
    const std::string in_game = program_dir + "game/" + GIF_TOOL_NAME;
    return access(beside.c_str(), X_OK) != 0 && access(in_game.c_str(), X_OK) == 0 ? in_game : beside;
}

std::string gif_program_dir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe = n > 0 ? std::string(path, std::size_t(n)) : std::string();
    return exe.substr(0, exe.rfind('/') + 1);
}
