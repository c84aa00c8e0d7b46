#pragma once
// How long a scan waits for a silent port: a time-out that follows the
// round-trip times the scan measures from the answers it gets (a SYN-ACK or
// a refusal), in the manner of TCP's retransmission timer: the smoothed
// round trip plus four times its mean deviation, held between a floor and
// the platform's connect time-out. Until the first answer the scan has
// nothing to go on and waits a cautious second. Safe to share between
// threads.
#include <atomic>
#include <chrono>
#include <mutex>

#include "probes/tcp_probe.h"

namespace corvane {

// A scan's connect time-out given as zero: the scan's own, below; a port
// that stays silent is then tried a second time before it counts as
// closed. Any other value is a fixed time-out with a single attempt per
// port, as the platform's own connect makes.
inline constexpr std::chrono::milliseconds kAdaptiveTimeout{0};

class ConnectTimeout {
public:
    using Duration = std::chrono::microseconds;

    static constexpr std::chrono::milliseconds kFirst{1000};   // before any answer
    // Five round trips of a 20 ms path; well above a loaded machine's
    // scheduling delays, so a late answer is not taken for silence.
    static constexpr std::chrono::milliseconds kFloor{100};
    static constexpr std::chrono::milliseconds kCeiling = kConnectTimeout; // never longer than the platform

    // Adaptive, as above.
    ConnectTimeout() = default;
    // A fixed time-out: samples are ignored (the operator chose the value).
    explicit ConnectTimeout(std::chrono::milliseconds fixedValue);
    ConnectTimeout(const ConnectTimeout&) = delete;
    ConnectTimeout& operator=(const ConnectTimeout&) = delete;

    bool adaptive() const { return adaptive_; }
    // One answer, `rtt` after its connect was started.
    void sample(Duration rtt);
    Duration current() const { return Duration(current_.load(std::memory_order_relaxed)); }

private:
    bool adaptive_ = true;
    std::mutex mutex_;
    bool haveSample_ = false;
    double srtt_ = 0, rttvar_ = 0; // microseconds
    std::atomic<long long> current_{Duration(kFirst).count()};
};

} // namespace corvane
