#pragma once
// The Ping page's options as a value: the page writes a new snapshot
// whenever one of its boxes changes, and the engines read the snapshot at
// the moment they need a value, so a change takes effect during a run just
// as reading the box would, without a worker ever waiting on the window.
#include <mutex>
#include <optional>
#include <string>

#include "monitor/monitor_options.h"

namespace corvane {

struct PingOptions {
    std::string host;                  // the host box
    std::string msec = "2000";         // EdtMsec
    std::string degree = "1";          // EdtDegree
    bool timeOn = false;               // ChkTime
    std::string time = "1";            // EdtTime
    bool soundOn = false;              // ChkSound
    std::string sound = "not available"; // CboSound
    std::optional<long> echoTimeoutMs;   // nullopt: the engines' default
    int checksAtOnce = 1;                // hosts checked at once in a pass
    bool operator==(const PingOptions&) const = default;
};

class PingOptionBoard final : public MonitorOptions {
public:
    void set(const PingOptions& options) {
        std::lock_guard lock(mutex_);
        options_ = options;
    }
    PingOptions get() const {
        std::lock_guard lock(mutex_);
        return options_;
    }

    std::string hostText() override { return get().host; }
    std::string msecText() override { return get().msec; }
    std::string degreeText() override { return get().degree; }
    bool timeChecked() override { return get().timeOn; }
    std::string timeText() override { return get().time; }
    bool soundChecked() override { return get().soundOn; }
    std::string soundText() override { return get().sound; }
    std::optional<long> echoTimeoutMs() override { return get().echoTimeoutMs; }
    int checksAtOnce() override { return get().checksAtOnce; }

private:
    mutable std::mutex mutex_;
    PingOptions options_;
};

} // namespace corvane
