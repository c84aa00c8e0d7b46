#pragma once
// Ctrl-C or SIGTERM in the terminal asks the running engine to stop, so it
// closes its sockets and ends at once instead of being killed mid-way.
#include <csignal>
#include <pthread.h>
#include <stop_token>
#include <thread>

namespace corvane::cli {

class SignalStop {
public:
    SignalStop() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        watcher_ = std::jthread([this](std::stop_token done) {
            timespec tick{0, 100 * 1000 * 1000};
            while (!done.stop_requested())
                if (sigtimedwait(&set_, nullptr, &tick) > 0) source_.request_stop();
        });
    }
    ~SignalStop() {
        // The watcher would otherwise sleep out its tick before the
        // command can end: a signal of the watched set aimed at it alone
        // wakes it now and is taken by its own wait.
        watcher_.request_stop();
        pthread_kill(watcher_.native_handle(), SIGTERM);
        watcher_.join();
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;
    std::stop_token token() const { return source_.get_token(); }

private:
    sigset_t set_, old_;
    std::stop_source source_;
    std::jthread watcher_;
};

} // namespace corvane::cli
