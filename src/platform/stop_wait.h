#pragma once
// Waits that a stop request cuts short. Every blocking wait of a job goes
// through these, so asking a job to stop wakes it at once.
#include <chrono>
#include <functional>
#include <stop_token>

namespace corvane {

enum class WaitResult { Ready, Timeout, Stopped, Error };

// Waits until fd reports one of `events` (poll flags), the time runs out or
// the stop is requested. A negative timeout waits without limit.
// `revents`, when given, receives what poll reported for fd.
WaitResult waitFd(int fd, short events, std::chrono::milliseconds timeout,
                  std::stop_token stop, short* revents = nullptr);

// Sleeps for `duration`; returns false when the stop came first.
bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop);

// An eventfd that becomes readable when the stop is requested, for loops that
// poll or epoll several descriptors themselves.
class StopEvent {
public:
    explicit StopEvent(std::stop_token stop);
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
    std::stop_callback<std::function<void()>>* callback_;
};

} // namespace corvane
