#include "password_input.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "platform/stop_wait.h"

namespace corvane::cli {

namespace {
// Keeps a typed password off the screen while it is read from a terminal.
class NoEcho {
public:
    explicit NoEcho(int fd) : fd_(fd) {
        if (::isatty(fd_) && ::tcgetattr(fd_, &old_) == 0) {
            termios quiet = old_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
            if (active_) std::fputs("Password: ", stderr);
        }
    }
    ~NoEcho() {
        if (active_) {
            ::tcsetattr(fd_, TCSAFLUSH, &old_);
            std::fputs("\n", stderr);
        }
    }

private:
    int fd_;
    termios old_{};
    bool active_ = false;
};
} // namespace

std::string readPassword(const std::string& path, std::stop_token stop) {
    const bool standardInput = path == "-";
    // Standard input is opened anew, so its non-blocking mode stays ours.
    const std::string file = standardInput ? "/dev/stdin" : path;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw std::runtime_error(standardInput ? "cannot read the password from standard input"
                                                       : "cannot read the password file " + path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    NoEcho quiet(fd); // ends before the file closes
    std::string line;
    bool ended = false;
    while (!ended) {
        const WaitResult w = waitFd(fd, POLLIN, std::chrono::milliseconds(-1), stop);
        if (w == WaitResult::Stopped) throw std::runtime_error("stopped while reading the password file");
        char block[256];
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (w == WaitResult::Ready) ::usleep(10000); // hung-up FIFO without data: ends at read 0
            continue;
        }
        if (n <= 0) break; // end of the file
        for (ssize_t i = 0; i < n && !ended; ++i) {
            if (block[i] == '\n' || block[i] == '\r') ended = true;
            else line.push_back(block[i]);
        }
        if (line.size() > kMaxPasswordLine)
            throw std::runtime_error("the first line of the password file is longer than " +
                                     std::to_string(kMaxPasswordLine) + " bytes");
    }
    return line;
}

} // namespace corvane::cli
