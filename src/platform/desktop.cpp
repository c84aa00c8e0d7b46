#include "desktop.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace corvane {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string full = dir + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool spawnDetached(const std::vector<std::string>& argv, const std::string& input) {
    return spawnDetached(argv, input, {});
}

bool spawnDetached(const std::vector<std::string>& argv, const std::string& input,
                   std::function<void(int exitCode)> ended) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) {
        if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_adddup2(&actions, pipefd[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipefd[0] >= 0) ::close(pipefd[0]);
    if (rc != 0) {
        if (pipefd[1] >= 0) ::close(pipefd[1]);
        return false;
    }
    int writeFd = pipefd[1];
    std::thread([pid, writeFd, input, ended = std::move(ended)] {
        if (writeFd >= 0) {
            // A player that quits early must not kill us with SIGPIPE.
            sigset_t block, old;
            sigemptyset(&block);
            sigaddset(&block, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &block, &old);
            size_t off = 0;
            while (off < input.size()) {
                ssize_t n = ::write(writeFd, input.data() + off, input.size() - off);
                if (n <= 0) break;
                off += static_cast<size_t>(n);
            }
            ::close(writeFd);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended) ended(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    }).detach();
    return true;
}

// The handler outlives neither the opener nor its own reset: the reaping
// threads reach it through this shared block, under its lock.
struct DesktopOpener::Shared {
    std::mutex mutex;
    FailureHandler failed;

    void report(const std::string& target) {
        std::lock_guard lock(mutex);
        if (failed) failed(target);
    }
};

DesktopOpener::DesktopOpener() : shared_(std::make_shared<Shared>()) {}

DesktopOpener::~DesktopOpener() { onFailure({}); }

void DesktopOpener::onFailure(FailureHandler handler) {
    std::lock_guard lock(shared_->mutex);
    shared_->failed = std::move(handler);
}

bool DesktopOpener::open(const std::string& target) {
    const bool started = spawnDetached({"xdg-open", target}, {}, [shared = shared_, target](int exitCode) {
        if (exitCode != 0) shared->report(target);
    });
    if (!started) shared_->report(target);
    return started;
}

namespace {
// 100 ms of a 500 Hz sine as a 16-bit mono WAV.
std::string toneWav() {
    const uint32_t rate = 8000, samples = rate / 10;
    std::string wav;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(char(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { wav.push_back(char(v)); wav.push_back(char(v >> 8)); };
    wav += "RIFF";
    put32(36 + samples * 2);
    wav += "WAVEfmt ";
    put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
    wav += "data";
    put32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        put16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 500 * i / rate))));
    return wav;
}
} // namespace

void SoundTone::beep() {
    static const std::string wav = toneWav();
    for (const char* player : {"paplay", "pw-play", "aplay"}) {
        if (!onPath(player)) continue;
        std::vector<std::string> argv{player};
        if (std::strcmp(player, "pw-play") == 0) argv.push_back("-");
        if (std::strcmp(player, "aplay") == 0) argv.push_back("-q");
        if (spawnDetached(argv, wav)) return;
    }
    if (fallback_) {
        fallback_();
    } else {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

} // namespace corvane
