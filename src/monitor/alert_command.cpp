#include "alert_command.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "monitor/webhook_sender.h"

extern char** environ;

namespace corvane {

namespace {

// The process's environment without any CORVANE_ notice variable, then the notice's.
std::vector<std::string> environmentFor(const AlertNotice& n) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("CORVANE_HOST=", 0) == 0 || entry.rfind("CORVANE_STATE=", 0) == 0 ||
            entry.rfind("CORVANE_REASON=", 0) == 0 || entry.rfind("CORVANE_TIME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("CORVANE_HOST=" + n.host);
    env.push_back(std::string("CORVANE_STATE=") + stateName(n.state));
    env.push_back("CORVANE_REASON=" + n.reason);
    env.push_back("CORVANE_TIME=" + isoTime(n.when));
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

ChannelResult runAlertCommand(const std::vector<std::string>& argv, const AlertNotice& notice,
                              std::stop_token stop, std::chrono::milliseconds limit) {
    if (argv.empty() || argv[0].empty()) return ChannelResult::failed("no program is set");
    std::vector<std::string> args = argv, env = environmentFor(notice);
    std::vector<char*> argp = pointers(args), envp = pointers(env);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 2, 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so ending it ends what it started too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    pid_t pid = -1;
    // posix_spawnp: a bare program name is looked up on PATH, as a shell would, without one.
    const int spawned = posix_spawnp(&pid, argp[0], &files, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) return ChannelResult::failed("cannot start " + argv[0] + ": " + std::strerror(spawned));

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return ChannelResult::failed(std::string("waitpid: ") + std::strerror(errno));
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (late || stop.stop_requested()) {
            ::kill(-pid, SIGTERM);
            for (int i = 0; i < 50 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            if (!late) return {ChannelResult::Stopped, {}};
            return ChannelResult::failed(argv[0] + " did not end within " + std::to_string(limit.count()) +
                                         " ms and was ended");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status)) return ChannelResult::failed(argv[0] + " ended with status " + std::to_string(WEXITSTATUS(status)));
    return ChannelResult::failed(argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status)));
}

} // namespace corvane
