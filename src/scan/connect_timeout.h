#pragma once
// How long a scan waits for a silent port: a time-out that follows the
// round-trip times the scan measures from the answers it gets (a SYN-ACK or
// a refusal), in the manner of TCP's retransmission timer: the smoothed
// round trip plus four times its mean deviation, held between a floor and
// the platform's connect time-out. The floor follows the path too: twice
// the shortest round trip seen plus the scan's own scheduling delay (how
// late its waits wake), and never below 10 ms, so a late answer on a loaded
// machine is not taken for silence. Until the first answer the scan has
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
    static constexpr std::chrono::milliseconds kMinFloor{10};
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
    // A wait of the scan woke `late` after it was due.
    void noteLateness(Duration late);
    Duration current() const { return Duration(current_.load(std::memory_order_relaxed)); }
    // The round trips have grown well past the shortest seen: a queue on
    // the path is filling, and more in flight would only lengthen it.
    bool queueing() const { return queueing_.load(std::memory_order_relaxed); }

private:
    bool adaptive_ = true;
    std::mutex mutex_;
    bool haveSample_ = false;
    double srtt_ = 0, rttvar_ = 0; // microseconds
    double minRtt_ = 0, lateness_ = 0;
    void update(); // mutex_ held
    std::atomic<long long> current_{Duration(kFirst).count()};
    std::atomic<bool> queueing_{false};
};

} // namespace corvane
