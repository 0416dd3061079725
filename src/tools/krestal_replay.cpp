// krestal-replay: describes, checks and draws replay files without a display or a sound device.
//   info FILE...     one JSON object per file
//   verify [--jobs N] FILE...   plays each game again and compares it with its header, N at a time
//   render FILE -o OUT.gif|OUT.mp4|OUT.webm|OUT.png [--scale N] [--from-floor F] [--fps N] [--max-frames N]
//          [--quality Q] [--speed S] [--mute] [--tick T] [--character NAME] [--game-dir DIR]
//          (FILE - reads standard input, -o - writes a GIF to standard output; game/replay_video.cpp)
//   submit FILE... --server URL   sends the files to a leaderboard (tools/replay_submit.cpp)
#include <allegro.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/playback.h"
#include "core/replay_check.h"
#include "game/replay_render.h"
#include "game/replay_video.h"
#include "persist/replay_file.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "tools/replay_submit.h"

namespace {

// Exit codes: every file fine, some file differs (or, for info, is damaged), some file unreadable.
constexpr int EXIT_FINE = 0;
constexpr int EXIT_DIFFERS = 1;
constexpr int EXIT_UNREADABLE = 2;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_RENDER_FAILED = 1;
constexpr int MAX_JOBS = 256; // threads verify may run

constexpr char STANDARD_STREAM[] = "-"; // render's input or output name for standard input or output

const char USAGE[] = "usage: krestal-replay info FILE...\n"
                     "       krestal-replay verify [--jobs N] FILE...\n"
                     "       krestal-replay render FILE -o OUT.gif [--scale N] [--from-floor F] [--fps N]\n"
                     "                             [--max-frames N] [--character NAME] [--game-dir DIR]\n"
                     "       krestal-replay render FILE -o OUT.mp4|OUT.webm [--scale N] [--from-floor F]\n"
                     "                             [--quality Q] [--speed S] [--mute] [...]\n"
                     "       krestal-replay render FILE -o OUT.png [--tick T] [--scale N] [...]\n"
                     "       krestal-replay submit FILE... --server URL\n"
                     "info: one JSON object per file. verify: plays each game again from its seed and input and\n"
                     "compares score, floor and best combo with its header, N files at once (default: one per core);\n"
                     "exit 0 all match, 1 any differs, 2 any cannot be read. render: an animated GIF of the game\n"
                     "at its own pace (--fps 50, 25, 10, 5, 2 or 1; default 25), --scale 0.25 to 4 times the\n"
                     "game's 640x480 (default 0.5), starting on floor F; --max-frames N draws fewer frames a second "
                     "when the game would\n"
                     "take more. FILE - reads the replay from standard input, -o - writes the GIF to standard\n"
                     "output (and nothing else there). --game-dir DIR takes the data set and characters from\n"
                     "DIR, --character NAME draws that character.\n"
                     "OUT.mp4 (H.264 and AAC) or OUT.webm (VP9 and Opus): a video at the game's 50 frames a\n"
                     "second with its sound (--mute: none), --scale 1 to 4 whole times (default 2: each game pixel\n"
                     "then has a colour sample of its own, and a browser's smoothing cannot blur the pixels);\n"
                     "--quality Q the encoder's quality factor (lower is better; 0-51, default 26, for MP4;\n"
                     "0-63, default 40, for WebM), --speed S 0 (smallest) to 8 (fastest; default 6 for MP4, 5\n"
                     "for WebM). OUT.png: one frame (default: the best combo's praise word grown full, else the\n"
                     "moment the highest floor is reached: the game's finest moment; --tick T that tick),\n"
                     "--scale 1 to 4 (default 2).\n";

struct FaultText {
    ReplayFault fault;
    const char* text;
};
constexpr FaultText FAULT_TEXTS[] = {
    {REPLAY_FAULT_NOT_A_REPLAY, "not a replay file"},
    {REPLAY_FAULT_STEP_COUNT, "damaged: its step count does not fit the file"},
    {REPLAY_FAULT_TEXT, "damaged: its name or date has no end"},
    {REPLAY_FAULT_CHECKSUM, "damaged: its checksum does not match"},
    {REPLAY_FAULT_NO_MEMORY, "out of memory"},
};

// A file as read: the record (null when there is none) and what is wrong with it (null when nothing).
struct Loaded {
    Replay* replay = nullptr;
    ReplayFault fault = REPLAY_FAULT_NONE;
    std::string problem;
    ~Loaded() { replay_free(replay); }
};

// Why file_read_all found nothing at `path`.
std::string unreadable_reason(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "cannot be read: it is a directory";
    if (!S_ISREG(st.st_mode))
        return "cannot be read: it is not an ordinary file";
    if (st.st_size == 0)
        return "not a replay file: it is empty";
    if (st.st_size > REPLAY_FILE_MAX_BYTES)
        return "not a replay file: it is larger than any replay";
    return "cannot be read";
}

// Standard input read whole; empty when it holds nothing or more than any replay, `problem` saying which.
std::vector<unsigned char> read_standard_input(std::string& problem)
{
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    while (long(bytes.size()) <= REPLAY_FILE_MAX_BYTES) {
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return {};
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (long(bytes.size()) > REPLAY_FILE_MAX_BYTES) {
        problem = "not a replay file: it is larger than any replay";
        return {};
    }
    if (bytes.empty())
        problem = "not a replay file: it is empty";
    return bytes;
}

// `path` is a file's name; with `dash_reads_input`, - stands for standard input.
void load(const char* path, Loaded& out, bool dash_reads_input = false)
{
    const bool from_input = dash_reads_input && std::strcmp(path, STANDARD_STREAM) == 0;
    const std::vector<unsigned char> bytes =
        from_input ? read_standard_input(out.problem) : file_read_all(path, REPLAY_FILE_MAX_BYTES);
    if (bytes.empty()) {
        out.fault = REPLAY_FAULT_NOT_A_REPLAY;
        if (!from_input)
            out.problem = unreadable_reason(path);
        return;
    }
    out.replay = replay_decode_unchecked(bytes.data(), bytes.size(), &out.fault);
    for (const FaultText& f : FAULT_TEXTS)
        if (f.fault == out.fault)
            out.problem = f.text;
}

// A JSON string: quotes, backslashes and control bytes escaped; bytes above 127 (the game's fonts
// are single-byte) as the characters of the same number.
std::string json_text(const char* text)
{
    std::string out = "\"";
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
        char escaped[8];
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += char(*c);
        } else if (*c < 0x20 || *c >= 0x7f) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", *c);
            out += escaped;
        } else {
            out += char(*c);
        }
    }
    return out + "\"";
}

void print_info(const char* path, const Loaded& f)
{
    std::string json = "{\"file\":" + json_text(path);
    if (!f.replay) {
        std::printf("%s,\"error\":%s}\n", json.c_str(), json_text(f.problem.c_str()).c_str());
        return;
    }
    const Replay& r = *f.replay;
    const int64_t ticks = playback_fall_tick(r);
    std::printf("%s,\"name\":%s,\"date\":%s,\"score\":%d,\"floor\":%d,\"combo\":%d,\"rejump\":%s,\"seed\":%d,"
                "\"steps\":%d,\"end_marker\":%s,\"ticks\":%s,\"checksum_valid\":%s}\n",
                json.c_str(), json_text(r.player_name).c_str(), json_text(r.date).c_str(), r.score, r.floor, r.combo,
                r.rejump ? "true" : "false", r.seed, r.step_count, ticks >= 0 ? "true" : "false",
                ticks >= 0 ? std::to_string(ticks).c_str() : "null", f.fault == REPLAY_FAULT_NONE ? "true" : "false");
}

int run_info(int count, char** files)
{
    int worst = EXIT_FINE;
    for (int i = 0; i < count; i++) {
        Loaded f;
        load(files[i], f);
        print_info(files[i], f);
        const int status = !f.replay ? EXIT_UNREADABLE : f.fault != REPLAY_FAULT_NONE ? EXIT_DIFFERS : EXIT_FINE;
        worst = std::max(worst, status);
    }
    return worst;
}

bool whole_number(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < low || v > high)
        return false;
    out = int(v);
    return true;
}

// The verdict on one file, as its line of output and its exit status.
struct Verdict {
    std::string line;
    int status = EXIT_FINE;
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// printf into a string of whatever length it takes (a path may be long).
std::string format(const char* pattern, ...)
{
    va_list args, again;
    va_start(args, pattern);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(std::size_t(std::max(n, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), pattern, again);
    va_end(again);
    text.resize(std::size_t(std::max(n, 0)));
    return text;
}

// The verdict, then what was replayed and, when it differs, what was claimed.
Verdict check_file(const char* path)
{
    Loaded f;
    load(path, f);
    if (f.fault != REPLAY_FAULT_NONE)
        return {format("%s: unreadable: %s\n", path, f.problem.c_str()), EXIT_UNREADABLE};
    const Replay& r = *f.replay;
    const ReplayCheck c = replay_check(r);
    std::string line =
        format("%s: %s: score %d, floor %d, combo %d", path, replay_verdict_text(c.verdict), c.score, c.floor, c.combo);
    if (c.verdict == REPLAY_DIFFERS)
        line += format("; its header says score %d, floor %d, combo %d", r.score, r.floor, r.combo);
    if (c.verdict == REPLAY_FALLS_ELSEWHERE)
        line += format("; it ends in tick %lld, the character %s", static_cast<long long>(c.end_tick),
                       c.fall_tick ? ("falls in tick " + std::to_string(c.fall_tick)).c_str() : "does not fall");
    line += "\n";
    if (c.verdict == REPLAY_NO_MEMORY)
        return {line, EXIT_UNREADABLE};
    return {line, c.verdict == REPLAY_MATCHES ? EXIT_FINE : EXIT_DIFFERS};
}

// Files checked by `jobs` threads at once, each game on its own; the lines come out in the files' order,
// each as soon as it and those before it are done.
class VerifyRun {
public:
    VerifyRun(int count, char** files) : files_(files), verdicts_(size_t(count)), done_(size_t(count), false) {}

    int run(int jobs)
    {
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; j++)
            workers.emplace_back([this] { work(); });
        int worst = EXIT_FINE;
        for (size_t i = 0; i < verdicts_.size(); i++) {
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, [&] { return bool(done_[i]); });
            std::fputs(verdicts_[i].line.c_str(), stdout);
            std::fflush(stdout);
            worst = std::max(worst, verdicts_[i].status);
            verdicts_[i].line.clear();
        }
        for (std::thread& w : workers)
            w.join();
        return worst;
    }

private:
    void work()
    {
        for (size_t i = next_++; i < verdicts_.size(); i = next_++) {
            Verdict v = check_file(files_[i]);
            std::lock_guard<std::mutex> lock(mutex_);
            verdicts_[i] = std::move(v);
            done_[i] = true;
            finished_.notify_one();
        }
    }

    char** files_;
    std::vector<Verdict> verdicts_;
    std::vector<bool> done_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
};

// `verify [--jobs N] FILE...`: N defaults to the number of cores, and is never more than the files.
int run_verify(int count, char** args)
{
    int jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<char*> files;
    for (int i = 0; i < count; i++) {
        if (std::strcmp(args[i], "--jobs") == 0 || std::strcmp(args[i], "-j") == 0) {
            if (i + 1 >= count || !whole_number(args[i + 1], 1, MAX_JOBS, jobs)) {
                std::fprintf(stderr, "krestal-replay: --jobs takes a whole number from 1 to %d\n", MAX_JOBS);
                return EXIT_USAGE;
            }
            i++;
            continue;
        }
        files.push_back(args[i]);
    }
    if (files.empty()) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    return VerifyRun(int(files.size()), files.data()).run(std::min(jobs, int(files.size())));
}

enum OutputKind { OUTPUT_GIF, OUTPUT_MP4, OUTPUT_WEBM, OUTPUT_PNG };

// The kinds of output by their names' endings; - is a GIF on standard output.
struct OutputEnding {
    const char* ending;
    OutputKind kind;
};
constexpr OutputEnding OUTPUT_ENDINGS[] = {
    {".gif", OUTPUT_GIF}, {".mp4", OUTPUT_MP4}, {".webm", OUTPUT_WEBM}, {".png", OUTPUT_PNG}};

// Videos and posters are enlarged twice by default: each game pixel then owns a colour sample of
// yuv420p video (at 1x four pixels share one and thin coloured edges bleed), and a browser that
// enlarges a 640x480 picture smooths its pixels into a blur.
constexpr int VIDEO_DEFAULT_SCALE = 2;

struct RenderArgs {
    const char* input = nullptr;
    std::string output;
    OutputKind kind = OUTPUT_GIF;
    double scale = 0.5; // a 60-second game then takes a few seconds to draw, not ten
    bool scale_given = false;
    int from_floor = 0;
    int fps = 25;
    int quality = -1; // -1: the video's default
    int speed = -1;
    bool mute = false;
    bool gif_pace = false; // --fps or --max-frames given
    int64_t tick = -1;     // the poster's; -1 chooses
    int max_frames = 0;    // 0: as many as the pace gives
    const char* character = nullptr;
    std::string game_dir;
};

bool take_option(RenderArgs& a, const char* name, const char* value)
{
    const std::string n = name;
    if (n == "-o")
        return !(a.output = value).empty();
    if (n == "--from-floor")
        return whole_number(value, 0, 1000000, a.from_floor);
    a.gif_pace = a.gif_pace || n == "--fps" || n == "--max-frames";
    if (n == "--fps")
        return whole_number(value, 1, PLAYBACK_TICKS_PER_SECOND, a.fps) && PLAYBACK_TICKS_PER_SECOND % a.fps == 0;
    if (n == "--max-frames")
        return whole_number(value, 1, 1000000, a.max_frames);
    if (n == "--character")
        return (a.character = value)[0] != 0;
    if (n == "--game-dir")
        return !(a.game_dir = value).empty();
    if (n == "--quality")
        return whole_number(value, 0, 63, a.quality);
    if (n == "--speed")
        return whole_number(value, 0, VIDEO_FILE_SPEEDS - 1, a.speed);
    if (n == "--tick") {
        int tick = 0;
        const bool fine = whole_number(value, 0, int(PLAYBACK_MAX_TICKS), tick);
        a.tick = tick;
        return fine;
    }
    if (n == "--scale") {
        char* end = nullptr;
        a.scale = std::strtod(value, &end);
        a.scale_given = true;
        return end != value && *end == 0 && a.scale >= 0.25 && a.scale <= 4.0;
    }
    return false;
}

bool refuse(const char* why)
{
    std::fprintf(stderr, "krestal-replay: %s\n", why);
    return false;
}

// The output's kind from its name, and the options checked against it: videos and posters take whole
// scales, a video's quality fits its encoder.
bool settle_output_kind(RenderArgs& a)
{
    bool known = a.output == STANDARD_STREAM;
    for (const OutputEnding& e : OUTPUT_ENDINGS) {
        const std::size_t n = std::strlen(e.ending);
        if (a.output.size() > n && strcasecmp(a.output.c_str() + a.output.size() - n, e.ending) == 0)
            a.kind = e.kind, known = true;
    }
    if (!known)
        return refuse("-o: the name ends in .gif, .mp4, .webm or .png (or is - for a GIF on standard output)");
    if (a.kind == OUTPUT_GIF)
        return (a.quality < 0 && a.speed < 0 && !a.mute && a.tick < 0) ||
               refuse("--quality, --speed, --mute and --tick are for videos and posters");
    if (a.gif_pace)
        return refuse("--fps and --max-frames are for GIF pictures: a video shows every tick");
    if (!a.scale_given)
        a.scale = VIDEO_DEFAULT_SCALE;
    if (a.scale != std::floor(a.scale) || a.scale < 1)
        return refuse("--scale: videos and posters take a whole number from 1 to 4");
    if (a.kind == OUTPUT_PNG)
        return (a.quality < 0 && a.speed < 0 && !a.mute) || refuse("--quality, --speed and --mute are for videos");
    const VideoKind video = a.kind == OUTPUT_WEBM ? VIDEO_WEBM : VIDEO_MP4;
    if (a.quality > video_file_worst_quality(video))
        return refuse(a.kind == OUTPUT_WEBM ? "--quality: 0 to 63 for WebM" : "--quality: 0 to 51 for MP4");
    return a.tick < 0 || refuse("--tick is for posters");
}

bool parse_render_args(int argc, char** argv, RenderArgs& a)
{
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--mute") == 0) {
            a.mute = true;
        } else if (argv[i][0] != '-' || std::strcmp(argv[i], STANDARD_STREAM) == 0) {
            if (a.input)
                return false;
            a.input = argv[i];
        } else if (i + 1 >= argc || !take_option(a, argv[i], argv[i + 1])) {
            std::fprintf(stderr, "krestal-replay: %s: missing or unusable value\n", argv[i]);
            return false;
        } else {
            i++;
        }
    }
    return a.input && !a.output.empty() && settle_output_kind(a);
}

// The folder of this program, ending in '/': the game's own folder, or the install's programs.
std::string program_dir()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    path[n] = 0;
    return std::string(path, std::size_t(std::strrchr(path, '/') + 1 - path));
}

std::string absolute(const std::string& path)
{
    char cwd[4096];
    if (path[0] == '/' || !getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

int fail_render(const char* what, const std::string& why)
{
    std::fprintf(stderr, "krestal-replay: %s: %s\n", what, why.c_str());
    return EXIT_RENDER_FAILED;
}

// Allegro without a display, and the folders the game itself would use: the data set and bundled
// characters of the game folder or the install, and the player's folder (with the player's own
// characters) as the working directory while it exists.
bool start_drawing(const RenderArgs& a, std::string& problem)
{
    set_uformat(U_ASCII); // the fonts are single-byte, as in the game
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        problem = "the graphics library cannot start";
        return false;
    }
    const std::string dir = a.game_dir.empty() ? program_dir() : absolute(a.game_dir) + "/";
    folders = folders_choose(folders_look(dir));
    if (chdir(folders.player_dir.c_str()) != 0 && chdir(dir.c_str()) != 0) {
        problem = "cannot enter the game folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    const char* why = nullptr;
    if (!replay_render_open(a.character, &why)) {
        problem = std::string(why) + " (game folder " + dir + ")";
        return false;
    }
    return true;
}

const char* render_problem(ReplayRenderResult result)
{
    switch (result) {
    case REPLAY_RENDER_UNPLAYABLE: return "the replay is too long to play back, or memory ran out";
    case REPLAY_RENDER_FLOOR_NOT_REACHED: return "the character never reaches that floor";
    case REPLAY_RENDER_NO_CHARACTER: return "the character's frames cannot be loaded";
    case REPLAY_RENDER_STOPPED: return "the picture could not be written";
    default: return "failed";
    }
}

constexpr double PROGRESS_EVERY_SECONDS = 0.25;

using Clock = std::chrono::steady_clock;

// "done of all frames, time left" on one line of standard error, redrawn in place.
class Progress {
public:
    void at(int64_t done, int64_t all)
    {
        const Clock::time_point now = Clock::now();
        if (first_ < 0) { // the pace is timed from the first frame: setting up takes its own while
            first_ = done;
            start_ = last_ = now;
        }
        if (now - last_ < std::chrono::duration<double>(PROGRESS_EVERY_SECONDS) || done <= first_)
            return;
        last_ = now;
        all = std::max(all, done);
        const double spent = std::chrono::duration<double>(now - start_).count();
        const double left = spent * double(all - done) / double(done - first_);
        std::fprintf(stderr, "\r%lld of %lld frames, %d:%02d left ", static_cast<long long>(done),
                     static_cast<long long>(all), int(left) / 60, int(left) % 60);
        drawn_ = true;
    }

    ~Progress()
    {
        if (drawn_)
            std::fputc('\n', stderr);
    }

private:
    bool drawn_ = false;
    int64_t first_ = -1; // frames done when first told
    Clock::time_point start_, last_;
};

// The progress of a render in its frames of `ticks_per_frame` ticks (as --max-frames grows them; 0 for
// a video, whose held frame is repeated) when standard error is a terminal; nothing otherwise.
ReplayProgress terminal_progress(Progress& shown, const RenderArgs& a, int ticks_per_frame)
{
    if (!isatty(2))
        return nullptr;
    return [&shown, &a, ticks_per_frame](int64_t done, int64_t all) {
        if (ticks_per_frame == 0)
            return shown.at(done, all);
        const int64_t game = all - REPLAY_RENDER_HOLD_TICKS;
        const int64_t fitted = a.max_frames ? (game + a.max_frames - 1) / a.max_frames : 1;
        const int64_t per = std::max<int64_t>(ticks_per_frame, fitted);
        shown.at(std::min(done, game) / per, (game + per - 1) / per + 1);
    };
}

// Draws the replay into `file` as a GIF; the number of frames, or -1 with `problem` set.
int write_gif(const Replay& replay, const RenderArgs& a, FILE* file, std::string& problem)
{
    ReplayRenderSettings settings;
    settings.ticks_per_frame = PLAYBACK_TICKS_PER_SECOND / a.fps;
    settings.from_floor = a.from_floor;
    settings.max_frames = a.max_frames;
    settings.width = int(std::lround(640 * a.scale));
    settings.height = int(std::lround(480 * a.scale));
    int frames = 0;
    Progress shown;
    const ReplayRenderResult result = replay_render_gif(
        replay, settings, [file](const unsigned char* b, std::size_t n) { return std::fwrite(b, 1, n, file) == n; },
        &frames, terminal_progress(shown, a, settings.ticks_per_frame));
    if (result != REPLAY_RENDER_DONE) {
        problem = render_problem(result);
        return -1;
    }
    return frames;
}

// Writes the picture into `file` (or, for a video, by its name `part`); its summary line, or false with
// `said` telling why not.
using Writer = std::function<bool(FILE* file, const std::string& part, std::string& said)>;

Writer gif_writer(const Replay& replay, const RenderArgs& a)
{
    return [&replay, &a](FILE* file, const std::string&, std::string& said) {
        const int frames = write_gif(replay, a, file, said);
        said = frames < 0 ? said
                          : format("%s: %d frames at %s%d a second, %dx%d\n", a.output.c_str(), frames,
                                   a.max_frames ? "most " : "", a.fps, int(std::lround(640 * a.scale)),
                                   int(std::lround(480 * a.scale)));
        return frames >= 0;
    };
}

struct VideoKindText {
    OutputKind kind;
    VideoKind video;
    const char* streams; // with sound, without
    const char* mute;
};
constexpr VideoKindText VIDEO_KIND_TEXTS[] = {
    {OUTPUT_MP4, VIDEO_MP4, "H.264 and AAC", "H.264"},
    {OUTPUT_WEBM, VIDEO_WEBM, "VP9 and Opus", "VP9"},
};

Writer video_writer(const Replay& replay, const RenderArgs& a)
{
    return [&replay, &a](FILE*, const std::string& part, std::string& said) {
        const VideoKindText& k = *std::find_if(std::begin(VIDEO_KIND_TEXTS), std::end(VIDEO_KIND_TEXTS),
                                               [&a](const VideoKindText& t) { return t.kind == a.kind; });
        ReplayVideoArgs v;
        v.video.kind = k.video;
        v.video.scale = int(a.scale);
        v.video.quality = a.quality;
        v.video.speed = a.speed;
        v.video.sound = !a.mute;
        v.from_floor = a.from_floor;
        Progress shown;
        v.progress = terminal_progress(shown, a, 0);
        int64_t frames = 0;
        const ReplayRenderResult result = replay_video_write(replay, v, part.c_str(), &frames, &said);
        if (result != REPLAY_RENDER_DONE && said.empty())
            said = render_problem(result);
        if (result == REPLAY_RENDER_DONE)
            said =
                format("%s: %lld frames at %d a second, %dx%d, %s\n", a.output.c_str(), static_cast<long long>(frames),
                       VIDEO_FILE_FPS, 640 * v.video.scale, 480 * v.video.scale, a.mute ? k.mute : k.streams);
        return result == REPLAY_RENDER_DONE;
    };
}

Writer poster_writer(const Replay& replay, const RenderArgs& a)
{
    return [&replay, &a](FILE* file, const std::string&, std::string& said) {
        const int64_t tick = a.tick >= 0 ? a.tick : replay_video_poster_tick(replay);
        std::vector<unsigned char> png;
        const ReplayRenderResult result = replay_video_poster(replay, tick, int(a.scale), &png, &said);
        if (result != REPLAY_RENDER_DONE) {
            if (said.empty())
                said = render_problem(result);
            return false;
        }
        if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
            said = std::strerror(errno);
            return false;
        }
        said = format("%s: tick %lld, %dx%d\n", a.output.c_str(), static_cast<long long>(tick), 640 * int(a.scale),
                      480 * int(a.scale));
        return true;
    };
}

// Writes beside the output and puts the picture in place only once it is whole.
int render_to_file(const RenderArgs& a, const std::string& out, const Writer& write)
{
    const std::string part = out + ".part";
    // A link planted where the part file goes is refused, not followed.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return fail_render(a.output.c_str(), std::strerror(error));
    }
    std::string said;
    const bool written = write(file, part, said);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(part.c_str(), out.c_str()) != 0) {
        std::remove(part.c_str());
        return fail_render(a.output.c_str(), !written ? said : std::string(std::strerror(errno)));
    }
    std::fputs(said.c_str(), stdout);
    return EXIT_FINE;
}

// Writes the GIF to standard output as it is drawn; a render that fails leaves it cut short.
int render_to_output(const Replay& replay, const RenderArgs& a)
{
    std::string problem;
    const int frames = write_gif(replay, a, stdout, problem);
    if (frames < 0)
        return fail_render("standard output", problem);
    if (std::fflush(stdout) != 0)
        return fail_render("standard output", std::strerror(errno));
    return EXIT_FINE;
}

int run_render(int argc, char** argv)
{
    RenderArgs a;
    if (!parse_render_args(argc, argv, a)) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    Loaded f;
    load(a.input, f, true);
    if (f.fault != REPLAY_FAULT_NONE) {
        std::fprintf(stderr, "krestal-replay: %s: unreadable: %s\n", a.input, f.problem.c_str());
        return EXIT_UNREADABLE;
    }
    const bool to_output = a.output == STANDARD_STREAM;
    const std::string out = to_output ? a.output : absolute(a.output); // the drawing runs in the game folder
    std::string problem;
    if (!start_drawing(a, problem))
        return fail_render("render", problem);
    const Writer write = a.kind == OUTPUT_PNG   ? poster_writer(*f.replay, a)
                         : a.kind == OUTPUT_GIF ? gif_writer(*f.replay, a)
                                                : video_writer(*f.replay, a);
    const int status = to_output ? render_to_output(*f.replay, a) : render_to_file(a, out, write);
    replay_render_close();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    log_to_file = 0; // the game's log belongs to the game
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0)
        return run_info(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "verify") == 0)
        return run_verify(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "render") == 0)
        return run_render(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "submit") == 0)
        return replay_submit_main(argc - 2, argv + 2);
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}
