#include "platform/input_script.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <vector>

namespace {

struct NamedKey {
    std::string name; // as xdotool names the key
    int scancode;
    int ascii; // what the key types, 0 for none
};

// Every key a script may name: the named ones, then the letters, digits and F1 to F12.
const std::vector<NamedKey>& key_table()
{
    static const std::vector<NamedKey> table = [] {
        // clang-format off
        std::vector<NamedKey> t = {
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
        // clang-format on
        for (int i = 0; i < 26; i++)
            t.push_back({std::string(1, char('a' + i)), KEY_A + i, 'a' + i});
        for (int i = 0; i < 10; i++)
            t.push_back({std::string(1, char('0' + i)), KEY_0 + i, '0' + i});
        for (int i = 0; i < 12; i++)
            t.push_back({"F" + std::to_string(i + 1), KEY_F1 + i, 0});
        return t;
    }();
    return table;
}

const NamedKey* key_by_scancode(int scancode)
{
    for (const NamedKey& k : key_table())
        if (k.scancode == scancode)
            return &k;
    return nullptr;
}

bool is_capital(const std::string& name) { return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z'; }

// Longest a command line may be; longer ones are dropped whole.
constexpr size_t LINE_LIMIT = 256;

struct Script {
    bool checked = false; // the environment was read
    int fd = -1;          // the command file, read as it grows
    FILE* report = nullptr;
    std::string pending;   // bytes after the last complete line
    bool dropping = false; // inside an over-long line
    std::deque<InputCommand> queue;
    int waiting = 0; // ticks left of the running PRESS or WAIT
    int held = 0;    // the key the running PRESS holds
    long tick = 0;
    long done = 0; // commands finished
    char seen[KEY_MAX] = {};
};

Script script;

void press(const InputCommand& c)
{
    const NamedKey* k = key_by_scancode(c.scancode);
    const int ascii = k ? k->ascii : 0;
    _handle_key_press(c.capital ? ascii - 'a' + 'A' : ascii, c.scancode);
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
                if (!script.dropping)
                    take_line(script.pending);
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
        if (--script.waiting > 0)
            return;
        if (script.held)
            _handle_key_release(script.held);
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
        if (script.waiting == 0)
            finish_command();
    }
}

void report_key_changes()
{
    for (int k = 1; k < KEY_MAX; k++) {
        const char now = key[k] ? 1 : 0;
        if (now == script.seen[k])
            continue;
        script.seen[k] = now;
        report(now ? "down" : "up", input_script_key_name(k));
    }
}

bool open_script()
{
    script.checked = true;
    const char* path = std::getenv("KRESTAL_INPUT_SCRIPT");
    if (!path || !*path)
        return false;
    script.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    script.report = std::fopen((std::string(path) + ".out").c_str(), "w");
    if (script.fd < 0 || !script.report) {
        if (script.fd >= 0)
            close(script.fd);
        if (script.report)
            std::fclose(script.report);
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
    const std::string own = is_capital(name) ? std::string(1, char(name[0] - 'A' + 'a')) : name;
    for (const NamedKey& k : key_table())
        if (k.name == own)
            return k.scancode;
    return 0;
}

std::string input_script_key_name(int scancode)
{
    const NamedKey* k = key_by_scancode(scancode);
    return k ? k->name : "key" + std::to_string(scancode);
}

bool input_script_parse(const std::string& line, InputCommand* out)
{
    std::istringstream in(line);
    std::string verb, name, extra;
    if (!(in >> verb))
        return false;
    InputCommand c;
    if (verb == "press" || verb == "down" || verb == "up") {
        if (!(in >> name))
            return false;
        c.scancode = input_script_scancode(name);
        if (!c.scancode)
            return false;
        c.capital = is_capital(name);
        c.kind = verb == "press" ? InputCommand::PRESS : verb == "down" ? InputCommand::DOWN : InputCommand::UP;
    } else if (verb != "wait") {
        return false;
    }
    if (verb == "press" || verb == "wait") {
        // One to 100,000 ticks (half an hour): enough for any test, and no count the loop chokes on.
        if (!(in >> c.ticks) || c.ticks < 1 || c.ticks > 100000)
            return false;
    }
    if (in >> extra)
        return false;
    *out = c;
    return true;
}

void input_script_tick()
{
    if (!script.checked && !open_script())
        return;
    if (!script.report)
        return;
    script.tick++;
    read_commands();
    run_commands();
    report_key_changes();
}
