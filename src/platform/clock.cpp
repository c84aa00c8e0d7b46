#include "clock.h"

#include "stop_wait.h"

namespace corvane {

SystemTime RealClock::now() { return std::chrono::system_clock::now(); }

bool RealClock::sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    return corvane::sleepFor(duration, std::move(stop));
}

RealClock& RealClock::instance() {
    static RealClock clock;
    return clock;
}

} // namespace corvane
