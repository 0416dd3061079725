// The server's side of media rendering: one replay tool process per file, fed through a pipe and
// watched within a time and size limit; its output taken from its standard output or from the file
// it wrote in a folder of the board's own.
#include "board/media.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

// One render: what it makes and where the tool puts it.
struct Job {
    const MediaKindInfo& info;
    std::string folder; // the board's own folder for the file; empty for a GIF, which comes on standard output
    std::string file;   // the file in it the tool writes
};

static_assert(PLAYBACK_TICKS_PER_SECOND % GIF_TICKS_PER_FRAME == 0, "the tool takes whole frames a second");

// The tool's command line: the replay on standard input, the output and its size and pace.
std::vector<std::string> tool_args(const MediaTool& tool, const Job& job)
{
    std::vector<std::string> args = {MEDIA_TOOL_NAME, "render", "-", "-o"};
    if (job.info.kind == MEDIA_GIF)
        args.insert(args.end(), {"-", "--scale", GIF_SCALE, "--fps",
                                 std::to_string(PLAYBACK_TICKS_PER_SECOND / GIF_TICKS_PER_FRAME), "--max-frames",
                                 std::to_string(GIF_MAX_FRAMES)});
    else
        args.insert(args.end(), {job.file, "--scale", "1"});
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
Child spawn_renderer(const MediaTool& tool, const Job& job, std::string& problem)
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
    const std::vector<std::string> args = tool_args(tool, job);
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

// One poll round: writes what the child's input takes, reads what its output has into `out` (or drops
// it when the output is a file). False once the output has ended (or failed).
bool pump(Child& c, const Bytes& file, std::size_t& written, Bytes* out, int wait_ms)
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
        if (out != nullptr)
            out->insert(out->end(), buffer, buffer + n);
    }
    return true;
}

// Bytes the render has made so far: on standard output, or in its file.
std::size_t produced(const Job& job, const Bytes& out)
{
    struct stat st {};
    if (job.folder.empty())
        return out.size();
    return lstat(job.file.c_str(), &st) == 0 ? std::size_t(st.st_size) : 0;
}

// The file the tool wrote, when it is an ordinary file within the size limit; false with `problem` set.
bool take_file(const Job& job, Bytes& out, std::string& problem)
{
    const int fd = open(job.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool fits = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                      std::size_t(st.st_size) <= job.info.max_bytes;
    if (fits) {
        out.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        for (ssize_t n = 1; got < out.size() && n > 0; got += n > 0 ? std::size_t(n) : 0)
            n = read(fd, out.data() + got, out.size() - got);
        out.resize(got);
    }
    if (fd >= 0)
        close(fd);
    if (!fits || out.empty())
        problem = std::string("the replay tool wrote no ") + job.info.what;
    return fits && !out.empty();
}

// Why a tool that ended made nothing; its own words are on the board's standard error before this.
std::string exit_problem(int status, const MediaKindInfo& info)
{
    if (WIFSIGNALED(status))
        return "the replay tool was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "the replay tool failed with exit status " + std::to_string(WEXITSTATUS(status));
    return std::string("the replay tool wrote no ") + info.what;
}

// Feeds the file and watches the child until it ends its output, the time runs out or its output grows
// too large; then the child is ended if need be and reaped. True when it made a whole file.
bool run_renderer(Child& c, const Job& job, const Bytes& file, Bytes& out, std::string& problem)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::seconds(job.info.seconds);
    std::size_t written = 0;
    bool ended = false;
    bool too_large = false;
    while (!ended && !too_large && clock::now() < deadline) {
        ended = !pump(c, file, written, job.folder.empty() ? &out : nullptr, 200);
        too_large = produced(job, out) > job.info.max_bytes;
    }
    if (!ended || too_large)
        kill(c.pid, SIGKILL);
    if (c.in >= 0)
        close(c.in);
    close(c.out);
    int status = 0;
    waitpid(c.pid, &status, 0);
    if (too_large || !ended) {
        problem = std::string("the ") + job.info.what + (too_large ? " grew too large" : " took too long");
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (job.folder.empty() && out.empty())) {
        problem = exit_problem(status, job.info);
        return false;
    }
    return job.folder.empty() || take_file(job, out, problem);
}

// A fresh folder for one render's file, only the board's to name; false with `problem` set.
bool make_folder(Job& job, std::string& problem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/krestal-board-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        problem = std::string("no folder for the ") + job.info.what + ": " + std::strerror(errno);
        return false;
    }
    job.folder = pattern;
    job.file = pattern + "/" + (job.info.kind == MEDIA_MP4 ? "video.mp4" : "poster.png");
    return true;
}

// Removes the render's folder with whatever the tool left in it.
void remove_folder(const Job& job)
{
    if (job.folder.empty())
        return;
    if (DIR* d = opendir(job.folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlinkat(dirfd(d), e->d_name, 0);
        closedir(d);
    }
    if (rmdir(job.folder.c_str()) != 0)
        board_log("cannot remove %s: %s", job.folder.c_str(), std::strerror(errno));
}

bool render(const MediaTool& tool, Job& job, const Bytes& file, Bytes& out, std::string& problem)
{
    if (job.info.kind != MEDIA_GIF && !make_folder(job, problem))
        return false;
    Child c = spawn_renderer(tool, job, problem);
    bool made = false;
    if (c.pid >= 0) {
        made = run_renderer(c, job, file, out, problem);
    } else {
        if (c.in >= 0)
            close(c.in);
        if (c.out >= 0)
            close(c.out);
    }
    remove_folder(job);
    return made;
}

} // namespace

MediaMaker media_maker(const MediaTool& tool)
{
    return [tool](MediaKind kind, const Bytes& file, Bytes& out, std::string& problem) {
        Job job{MEDIA_KINDS[kind], "", ""};
        const auto start = std::chrono::steady_clock::now();
        const bool made = render(tool, job, file, out, problem);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (made)
            board_log("rendered a %s of %zu bytes in %.1f s", job.info.what, out.size(), seconds);
        else
            board_log("%s render failed after %.1f s: %s", job.info.what, seconds, problem.c_str());
        return made;
    };
}

const MediaKindInfo* media_kind_named(const std::string& name)
{
    for (const MediaKindInfo& k : MEDIA_KINDS)
        if (name == k.name)
            return &k;
    return nullptr;
}

std::string media_find_tool(const std::string& program_dir)
{
    const std::string beside = program_dir + MEDIA_TOOL_NAME;
    const std::string in_game = program_dir + "game/" + MEDIA_TOOL_NAME;
    return access(beside.c_str(), X_OK) != 0 && access(in_game.c_str(), X_OK) == 0 ? in_game : beside;
}

std::string media_program_dir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe = n > 0 ? std::string(path, std::size_t(n)) : std::string();
    return exe.substr(0, exe.rfind('/') + 1);
}
