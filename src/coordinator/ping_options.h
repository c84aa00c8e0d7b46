#pragma once
// The Ping page's options as a value: the page writes a new snapshot
// whenever one of its boxes changes, and the engines read the snapshot at
// the moment they need a value, so a change takes effect during a run just
// as reading the box would, without a worker ever waiting on the window.
#include <mutex>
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

private:
    mutable std::mutex mutex_;
    PingOptions options_;
};

} // namespace corvane
