#pragma once
// The coordinator of one terminal command, with the terminal's stand-ins
// for what a window would give it: no tone, operator messages on stderr,
// "ping.log" in the working folder. The command drains its outlet with an
// OutletPump on its own thread.
#include "coordinator/coordinator.h"
#include "platform/clock.h"
#include "platform/prompter.h"

namespace corvane::cli {

class NoTone final : public Tone {
public:
    void beep() override {}
};

struct TerminalJobs {
    NoTone tone;
    StderrPrompter prompter;
    Coordinator jobs;

    explicit TerminalJobs(MonitorTiming timing = quickStart())
        : jobs(CoordinatorServices{RealClock::instance(), tone, ActivityLog("ping.log"), nullptr, nullptr,
                                   nullptr, timing}) {}

    // No button to let go of: a job starts at once.
    static MonitorTiming quickStart() {
        MonitorTiming t;
        t.startDelay = std::chrono::milliseconds(0);
        return t;
    }
};

} // namespace corvane::cli
