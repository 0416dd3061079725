#pragma once
// The real krestal-board started for a load run: its standard error dropped, its port read from the
// line it prints once it listens.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

struct BoardSpawned {
    pid_t pid = -1;
    int port = 0; // 0 when it did not start
};

// A load run's clients all come from 127.0.0.1: no allowance or cap per address may slow them.
inline std::vector<std::string> board_load_options(const std::string& database)
{
    return {"--database", database, "--rate", "1000000", "--burst", "1000000", "--per-address", "1000000"};
}

// Starts `binary` on any free port with `args` after that. A connection the board closes is reported
// by the client library from then on, not taken as SIGPIPE.
inline BoardSpawned board_spawn(const char* binary, const std::vector<std::string>& args)
{
    signal(SIGPIPE, SIG_IGN);
    BoardSpawned s;
    int out[2];
    if (pipe(out) != 0)
        return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all = {binary, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&s.pid, binary, &actions, nullptr, argv.data(), environ) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[256] = "";
    if (s.pid > 0 && std::fgets(line, sizeof line, from) && std::strrchr(line, ':'))
        s.port = std::atoi(std::strrchr(line, ':') + 1);
    std::fclose(from);
    return s;
}
