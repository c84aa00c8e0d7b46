#include "connect_timeout.h"

#include <algorithm>
#include <cmath>

namespace corvane {

ConnectTimeout::ConnectTimeout(std::chrono::milliseconds fixedValue)
    : adaptive_(false), current_(Duration(std::max(fixedValue, std::chrono::milliseconds(1))).count()) {}

void ConnectTimeout::sample(Duration rtt) {
    if (!adaptive_) return;
    const double r = static_cast<double>(std::max<long long>(rtt.count(), 0));
    std::lock_guard lock(mutex_);
    if (!haveSample_) {
        srtt_ = r;
        rttvar_ = r / 2;
        minRtt_ = r;
        haveSample_ = true;
    } else {
        rttvar_ = 0.75 * rttvar_ + 0.25 * std::abs(srtt_ - r);
        srtt_ = 0.875 * srtt_ + 0.125 * r;
        minRtt_ = std::min(minRtt_, r);
    }
    update();
}

void ConnectTimeout::noteLateness(Duration late) {
    if (!adaptive_) return;
    const double l = static_cast<double>(std::max<long long>(late.count(), 0));
    std::lock_guard lock(mutex_);
    // The worst recent delay, fading slowly: one busy moment lifts the
    // floor for a while, not for the rest of the scan.
    lateness_ = std::max(l, lateness_ * 0.99);
    if (haveSample_) update();
}

void ConnectTimeout::update() {
    // Half as long again as the shortest, and a millisecond over it, so the
    // jitter of a short path is no queue.
    queueing_.store(srtt_ > 1.5 * minRtt_ + 1000, std::memory_order_relaxed);
    const double floor = std::max(static_cast<double>(Duration(kMinFloor).count()), 2 * minRtt_ + lateness_);
    const double ceiling = static_cast<double>(Duration(kCeiling).count());
    current_.store(static_cast<long long>(std::clamp(srtt_ + 4 * rttvar_, std::min(floor, ceiling), ceiling)),
                   std::memory_order_relaxed);
}

} // namespace corvane
