#pragma once
// Time as the engines see it. The program uses the real clock; tests use a
// clock whose sleeps take no real time, so passes, thresholds and the
// half-hour watchdog run in milliseconds.
#include <chrono>
#include <stop_token>

#include "local_time.h"

namespace corvane {

class Clock {
public:
    virtual ~Clock() = default;
    virtual SystemTime now() = 0;
    // Sleeps for `duration`; false when the stop came first.
    virtual bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

class RealClock : public Clock {
public:
    SystemTime now() override;
    bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override;
    static RealClock& instance();
};

} // namespace corvane
