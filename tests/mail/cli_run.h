#pragma once
// Runs corvane-cli with an argument vector (no shell) and extra environment,
// collecting what it prints on stdout and stderr together. A variable in
// `env` replaces the one the test runs with.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace corvane::test {

struct CliResult {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string output;
};

// A started corvane-cli: its process and the read end of its output.
struct RunningCli {
    pid_t pid = -1;
    int output = -1;
};

inline RunningCli startCorvaneCli(const std::vector<std::string>& args,
                                  const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::vector<std::string> all{CORVANE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (auto& [k, v] : env) replaced = replaced || entry.rfind(k + "=", 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    for (auto& [k, v] : env) environment.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    RunningCli running;
    if (::pipe2(out, O_CLOEXEC) != 0) return running;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = ::posix_spawn(&running.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        running.pid = -1;
        return running;
    }
    running.output = out[0];
    return running;
}

// Reads the output to its end and waits for the exit.
inline CliResult finishCorvaneCli(RunningCli running) {
    CliResult r;
    if (running.pid < 0) return r;
    char buf[4096];
    for (ssize_t n; (n = ::read(running.output, buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<size_t>(n));
    ::close(running.output);
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline CliResult runCorvaneCli(const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return finishCorvaneCli(startCorvaneCli(args, env));
}

} // namespace corvane::test
