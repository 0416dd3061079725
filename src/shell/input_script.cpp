#include "shell/input_script.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

namespace {

struct NamedKey {
    const char* name;
    int scancode;
    int ascii; // what the key types, 0 for none
};

// Keys with names of their own; letters, digits and F1 to F12 are worked out from their names.
constexpr NamedKey NAMED_KEYS[] = {
    {"Return", KEY_ENTER, 13},    {"KP_Enter", KEY_ENTER_PAD, 13}, {"Escape", KEY_ESC, 27},
    {"space", KEY_SPACE, ' '},    {"BackSpace", KEY_BACKSPACE, 8}, {"Tab", KEY_TAB, 9},
    {"Delete", KEY_DEL, 127},     {"Insert", KEY_INSERT, 0},       {"Home", KEY_HOME, 0},
    {"End", KEY_END, 0},          {"Prior", KEY_PGUP, 0},          {"Next", KEY_PGDN, 0},
    {"Left", KEY_LEFT, 0},        {"Right", KEY_RIGHT, 0},         {"Up", KEY_UP, 0},
    {"Down", KEY_DOWN, 0},        {"Shift_L", KEY_LSHIFT, 0},      {"Shift_R", KEY_RSHIFT, 0},
    {"Control_L", KEY_LCONTROL, 0}, {"Control_R", KEY_RCONTROL, 0}, {"Alt_L", KEY_ALT, 0},
    {"minus", KEY_MINUS, '-'},    {"period", KEY_STOP, '.'},       {"slash", KEY_SLASH, '/'},
    {"backslash", KEY_BACKSLASH, '\\'}, {"colon", KEY_COLON, ':'},
};

// Longest a command line may be; longer ones are dropped whole.
constexpr size_t LINE_LIMIT = 256;

struct Script {
    bool checked = false; // the environment was read
    int fd = -1;          // the command file, read as it grows
    FILE* report = nullptr;
    std::string pending;  // bytes after the last complete line
    bool dropping = false; // inside an over-long line
    std::deque<InputCommand> queue;
    int waiting = 0;      // ticks left of the running PRESS or WAIT
    int held = 0;         // the key the running PRESS holds
    long tick = 0;
    long done = 0;        // commands finished
    char seen[KEY_MAX] = {};
};

Script script;

// What a key types: letters and digits their own character (a capital when asked), named keys theirs.
int typed_ascii(const InputCommand& c)
{
    if (c.scancode >= KEY_A && c.scancode <= KEY_Z) return (c.capital ? 'A' : 'a') + (c.scancode - KEY_A);
    if (c.scancode >= KEY_0 && c.scancode <= KEY_9) return '0' + (c.scancode - KEY_0);
    for (const NamedKey& k : NAMED_KEYS)
        if (k.scancode == c.scancode) return k.ascii;
    return 0;
}

void press(const InputCommand& c)
{
    _handle_key_press(typed_ascii(c), c.scancode);
}

void report(const char* what, const std::string& detail)
{
    std::fprintf(script.report, "%ld %s %s\n", script.tick, what, detail.c_str());
}

void finish_command()
{
    script.done++;
    report("done", std::to_string(script.done));
}

void take_line(const std::string& line)
{
    InputCommand command;
    if (input_script_parse(line, &command))
        script.queue.push_back(command);
    else if (!line.empty())
        report("refused", line);
}

// Takes the complete lines appended since the last tick.
void read_commands()
{
    char buffer[512];
    ssize_t got;
    while ((got = read(script.fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < got; i++) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!script.dropping) take_line(script.pending);
                script.pending.clear();
                script.dropping = false;
            } else if (script.pending.size() < LINE_LIMIT) {
                script.pending += c;
            } else {
                script.dropping = true;
            }
        }
    }
}

// Ends the running PRESS or WAIT when its ticks are over, then starts queued commands until one
// needs ticks to pass. A PRESS of n ticks is down for the n loop steps that follow its start.
void run_commands()
{
    if (script.waiting > 0) {
        if (--script.waiting > 0) return;
        if (script.held) _handle_key_release(script.held);
        script.held = 0;
        finish_command();
    }
    while (script.waiting == 0 && !script.queue.empty()) {
        const InputCommand c = script.queue.front();
        script.queue.pop_front();
        switch (c.kind) {
        case InputCommand::DOWN: press(c); break;
        case InputCommand::UP: _handle_key_release(c.scancode); break;
        case InputCommand::PRESS:
            press(c);
            script.held = c.scancode;
            script.waiting = c.ticks;
            break;
        case InputCommand::WAIT: script.waiting = c.ticks; break;
        }
        if (script.waiting == 0) finish_command();
    }
}

void report_key_changes()
{
    for (int k = 1; k < KEY_MAX; k++) {
        const char now = key[k] ? 1 : 0;
        if (now == script.seen[k]) continue;
        script.seen[k] = now;
        report(now ? "down" : "up", input_script_key_name(k));
    }
}

bool open_script()
{
    script.checked = true;
    const char* path = std::getenv("KRESTAL_INPUT_SCRIPT");
    if (!path || !*path) return false;
    script.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    script.report = std::fopen((std::string(path) + ".out").c_str(), "w");
    if (script.fd < 0 || !script.report) {
        if (script.fd >= 0) close(script.fd);
        if (script.report) std::fclose(script.report);
        script.fd = -1;
        script.report = nullptr;
        return false;
    }
    setvbuf(script.report, nullptr, _IOLBF, 0);
    return true;
}

} // namespace

int input_script_scancode(const std::string& name)
{
    for (const NamedKey& k : NAMED_KEYS)
        if (name == k.name) return k.scancode;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return KEY_A + (name[0] - 'a');
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return KEY_A + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return KEY_0 + (name[0] - '0');
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        char* end = nullptr;
        const long n = std::strtol(name.c_str() + 1, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 12) return KEY_F1 + static_cast<int>(n) - 1;
    }
    return 0;
}

std::string input_script_key_name(int scancode)
{
    for (const NamedKey& k : NAMED_KEYS)
        if (k.scancode == scancode) return k.name;
    if (scancode >= KEY_A && scancode <= KEY_Z) return std::string(1, static_cast<char>('a' + scancode - KEY_A));
    if (scancode >= KEY_0 && scancode <= KEY_9) return std::string(1, static_cast<char>('0' + scancode - KEY_0));
    if (scancode >= KEY_F1 && scancode <= KEY_F12) return "F" + std::to_string(scancode - KEY_F1 + 1);
    return "key" + std::to_string(scancode);
}

bool input_script_parse(const std::string& line, InputCommand* out)
{
    std::istringstream in(line);
    std::string verb, name, extra;
    if (!(in >> verb)) return false;
    InputCommand c;
    if (verb == "press" || verb == "down" || verb == "up") {
        if (!(in >> name)) return false;
        c.scancode = input_script_scancode(name);
        if (!c.scancode) return false;
        c.capital = name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
        c.kind = verb == "press" ? InputCommand::PRESS : verb == "down" ? InputCommand::DOWN : InputCommand::UP;
    } else if (verb != "wait") {
        return false;
    }
    if (verb == "press" || verb == "wait") {
        // One to 100,000 ticks (half an hour): enough for any test, and no count the loop chokes on.
        if (!(in >> c.ticks) || c.ticks < 1 || c.ticks > 100000) return false;
    }
    if (in >> extra) return false;
    *out = c;
    return true;
}

void input_script_tick()
{
    if (!script.checked && !open_script()) return;
    if (!script.report) return;
    script.tick++;
    read_commands();
    run_commands();
    report_key_changes();
}
