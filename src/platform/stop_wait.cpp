#include "stop_wait.h"

#include <cerrno>
#include <functional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace corvane {

StopEvent::StopEvent(std::stop_token stop)
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), callback_(nullptr) {
    if (fd_ >= 0) {
        int fd = fd_;
        callback_ = new std::stop_callback<std::function<void()>>(
            std::move(stop), std::function<void()>([fd] {
                uint64_t one = 1;
                [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
            }));
    }
}

StopEvent::~StopEvent() {
    delete callback_; // waits for a running callback, so fd_ is still open for it
    if (fd_ >= 0) ::close(fd_);
}

WaitResult waitFd(int fd, short events, std::chrono::milliseconds timeout,
                  std::stop_token stop, short* revents) {
    if (stop.stop_requested()) return WaitResult::Stopped;
    StopEvent wake(stop);
    using Clock = std::chrono::steady_clock;
    const bool unlimited = timeout.count() < 0;
    const auto deadline = Clock::now() + (unlimited ? std::chrono::milliseconds(0) : timeout);
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wake.fd(), POLLIN, 0}};
        int nfds = wake.fd() >= 0 ? 2 : 1;
        int wait_ms = -1;
        if (!unlimited) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        int n = ::poll(fds, nfds, wait_ms);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Error;
        }
        if (stop.stop_requested()) return WaitResult::Stopped;
        if (n == 0) return WaitResult::Timeout;
        if (fds[0].revents) {
            if (revents) *revents = fds[0].revents;
            return WaitResult::Ready;
        }
    }
}

bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    StopEvent wake(stop);
    if (wake.fd() < 0) return !stop.stop_requested();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return !stop.stop_requested();
        pollfd p{wake.fd(), POLLIN, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (stop.stop_requested()) return false;
        if (n == 0) return true;
    }
}

} // namespace corvane
