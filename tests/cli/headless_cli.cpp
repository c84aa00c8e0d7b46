#include "headless_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace corvane::test {

HeadlessCli::HeadlessCli(const std::vector<std::string>& args, const std::filesystem::path& folder,
                         const std::string& input) {
    std::vector<std::string> all{CORVANE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::vector<std::pair<std::string, std::string>> env{
        {"CORVANE_HOME", folder.string()}, {"XDG_RUNTIME_DIR", folder.string()}, {"CORVANE_NO_SECRET_SERVICE", "1"}};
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

    std::string stdinPath = "/dev/null";
    if (!input.empty()) {
        inputFile_ = (folder / ("stdin-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))).string();
        std::ofstream(inputFile_) << input;
        stdinPath = inputFile_;
    }
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(out[0]);
        ::close(err[0]);
        return;
    }
    out_ = out[0];
    err_ = err[0];
}

HeadlessCli::~HeadlessCli() {
    if (pid_ > 0) finish(std::chrono::milliseconds(0));
    if (!inputFile_.empty()) ::unlink(inputFile_.c_str());
}

void HeadlessCli::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

void HeadlessCli::pump(int timeoutMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) (i == 0 ? outText_ : errText_).append(buf, static_cast<size_t>(n));
        else {
            ::close(fds[i].fd);
            (i == 0 ? out_ : err_) = -1;
        }
    }
}

std::string HeadlessCli::outSoFar() {
    while (out_ >= 0 || err_ >= 0) {
        const std::size_t before = outText_.size() + errText_.size();
        pump(0);
        if (outText_.size() + errText_.size() == before) break;
    }
    return outText_;
}

CliOutcome HeadlessCli::finish(std::chrono::milliseconds limit) {
    CliOutcome r;
    if (pid_ < 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (out_ >= 0 || err_ >= 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            limit = std::chrono::milliseconds(0);
        }
        pump(50);
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = outText_;
    r.err = errText_;
    return r;
}

CliOutcome runCli(const std::vector<std::string>& args, const std::filesystem::path& folder, const std::string& input) {
    HeadlessCli cli(args, folder, input);
    return cli.finish();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace corvane::test
