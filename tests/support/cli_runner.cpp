#include "support/cli_runner.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::test {
namespace {

// The launcher is named as a shell would find it; looked up before the fork,
// where the child may not allocate.
std::string onPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

std::vector<std::string> environment(const CliOptions& o) {
    std::vector<std::pair<std::string, std::string>> set;
    if (!o.home.empty())
        set = {{"CORVANE_HOME", o.home.string()}, {"XDG_RUNTIME_DIR", o.home.string()}, {"CORVANE_NO_SECRET_SERVICE", "1"}};
    set.insert(set.end(), o.env.begin(), o.env.end());
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (auto& [k, v] : set) replaced = replaced || entry.rfind(k + "=", 0) == 0;
        if (!replaced) result.push_back(entry);
    }
    for (auto& [k, v] : set) result.push_back(k + "=" + v);
    return result;
}

// The input in memory, read from its start; no file left in any folder.
int inputDescriptor(const std::string& input) {
    if (input.empty()) return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int fd = ::memfd_create("corvane-cli-stdin", MFD_CLOEXEC);
    if (fd < 0) return -1;
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

CliOptions isolatedIn(const std::filesystem::path& folder, std::string input) {
    CliOptions o;
    o.folder = folder;
    o.home = folder;
    o.input = std::move(input);
    return o;
}

RunningCli::RunningCli(const std::vector<std::string>& args, const CliOptions& o) {
    std::vector<std::string> all = o.launcher;
    all.push_back(CORVANE_CLI_PATH);
    all.insert(all.end(), args.begin(), args.end());
    const std::string program = onPath(all.front());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment(o);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string folder = o.folder.string();
    const std::optional<rlimit> limit =
        o.openFiles ? std::optional<rlimit>(rlimit{*o.openFiles, *o.openFiles}) : std::nullopt;

    const int in = inputDescriptor(o.input);
    if (in < 0) return;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in);
        return;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {in, out[0], out[1]}) ::close(fd);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The command
        // starts as from a shell: no signal blocked, nothing inherited
        // beyond the three standard descriptors (ctest leaves some open),
        // so a descriptor limit means what it says.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close_range(3, ~0u, 0);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        if (limit) ::setrlimit(RLIMIT_NOFILE, &*limit);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    for (int fd : {in, out[1], err[1]}) ::close(fd);
    if (pid_ < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return;
    }
    out_ = out[0];
    err_ = err[0];
}

RunningCli::~RunningCli() {
    if (pid_ > 0) finish(std::chrono::milliseconds(0));
}

void RunningCli::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

void RunningCli::pump(int timeoutMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            (i == 0 ? outText_ : errText_).append(buf, static_cast<size_t>(n));
        } else {
            ::close(fds[i].fd);
            (i == 0 ? out_ : err_) = -1;
        }
    }
}

std::string RunningCli::outSoFar() {
    while (out_ >= 0 || err_ >= 0) {
        const std::size_t before = outText_.size() + errText_.size();
        pump(0);
        if (outText_.size() + errText_.size() == before) break;
    }
    return outText_;
}

CliResult RunningCli::finish(std::chrono::milliseconds limit) {
    CliResult r;
    if (pid_ < 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false, exited = false;
    int status = 0;
    std::chrono::steady_clock::time_point exitedAt;
    while (out_ >= 0 || err_ >= 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!killed && !exited && now >= deadline) {
            ::kill(pid_, SIGKILL);
            killed = true;
        }
        // A child the command left behind may hold the pipes open; what it
        // writes after the command is over is not the command's.
        if (exited && now - exitedAt > std::chrono::seconds(1)) break;
        pump(50);
        if (!exited && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited = true;
            exitedAt = std::chrono::steady_clock::now();
        }
    }
    for (int* fd : {&out_, &err_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (!exited) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = std::move(outText_);
    r.err = std::move(errText_);
    return r;
}

CliResult runCli(const std::vector<std::string>& args, const CliOptions& options) {
    RunningCli cli(args, options);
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
