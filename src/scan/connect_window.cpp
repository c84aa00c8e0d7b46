#include "connect_window.h"

#include <algorithm>
#include <chrono>
#include <sys/resource.h>

namespace corvane {
namespace {

constexpr int kReserve = 256; // the window, the logs, the service scan beside the scan

int raiseOnce() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

} // namespace

int descriptorsForConnects() {
    static const int limit = raiseOnce();
    return std::max(1, limit - kReserve);
}

ConnectWindow::ConnectWindow(int fixedCap)
    : fixed_(fixedCap > 0),
      limit_(fixed_ ? fixedCap : std::max(1, std::min(kCeiling, descriptorsForConnects()))),
      window_(fixed_ ? fixedCap : std::min(kStart, limit_)), threshold_(limit_) {}

int ConnectWindow::size() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(window_);
}

void ConnectWindow::attemptEnded(bool answeredOnRetry, const ConnectTimeout& timeout) {
    // No queue on the path: loss is the wire's own, which a smaller window
    // would not save. A queue filling: hold, and cut on loss.
    if (!timeout.queueing()) {
        if (!answeredOnRetry) ended();
        return;
    }
    if (answeredOnRetry) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        lost(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), timeout.current().count());
    }
}

void ConnectWindow::ended() {
    if (fixed_) return;
    std::lock_guard lock(mutex_);
    // Slow start below the threshold, one per window above it.
    window_ += window_ < threshold_ ? 1.0 : 1.0 / window_;
    window_ = std::min(window_, static_cast<double>(limit_));
}

void ConnectWindow::lost(long long now, long long timeout) {
    if (fixed_) return;
    std::lock_guard lock(mutex_);
    if (lastCut_ >= 0 && now - lastCut_ < timeout) return;
    lastCut_ = now;
    window_ = std::max(static_cast<double>(std::min(kMin, limit_)), window_ / 2);
    threshold_ = window_;
}

} // namespace corvane
