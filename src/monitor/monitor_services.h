#pragma once
// Everything the ping and monitor engines work through. The front end owns
// each of these and keeps them alive as long as the jobs may run.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "monitor/alert_mailer.h"
#include "monitor/monitor_tree.h"
#include "monitor/check_result.h"
#include "monitor/monitor_options.h"
#include "monitor/monitor_sink.h"
#include "monitor/run_gate.h"
#include "platform/activity_log.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/settings_store.h"

namespace corvane {

// The real password behind a Password_n value of a host's alert key.
using PasswordLookup = std::function<std::string(const std::string& host, int configuration,
                                                 const std::string& reference)>;

struct MonitorTiming {
    std::chrono::milliseconds startDelay{1500};         // Ping and Ping all, before the job starts
    std::chrono::milliseconds watchdogPeriod{1'800'000}; // the monitor starts over every 30 minutes
    std::chrono::milliseconds positionPause{100};        // after every tree position
    unsigned short echoTimeoutMs = 20000;                // one echo's wait for its reply
};

struct MonitorServices {
    MonitorOptions& options;
    MonitorTree& tree;
    MonitorSink& sink;
    RunGate& gate;
    Clock& clock;
    Tone& tone;
    ActivityLog log;
    SettingsStore* settings; // alert keys; none: no host has alert settings
    AlertMailer* mailer;     // none: alerts are counted but never mailed
    PasswordLookup passwords;
    MonitorTiming timing{};
};

// The echo's wait: the operator's setting when there is one, kept within
// its bounds, else the job's default.
inline unsigned short echoTimeoutOf(MonitorServices& s) {
    if (const auto ms = s.options.echoTimeoutMs())
        return static_cast<unsigned short>(std::clamp(*ms, kEchoTimeoutMinMs, kEchoTimeoutMaxMs));
    return s.timing.echoTimeoutMs;
}

// Thrown inside a job when a stop request arrived while a check was under
// way: the check's result is dropped, nothing of it is reported.
struct CheckAbandoned {};

} // namespace corvane
