#pragma once
// What alerting remembers of each host between checks, beside its failure
// count: whether an alert mail went out since the host last answered (for
// the recovery mail) and when the last one went out (for the minimum
// interval). Lives as long as the failure tally, across monitor runs.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/local_time.h"

namespace corvane {

class AlertPacing {
public:
    // An alert mail of `host` went out at `when`.
    void alerted(const std::string& host, SystemTime when);
    // The host answered: true when an alert mail had gone out since it last
    // answered. The mark is cleared; the time of the last mail is kept.
    bool answered(const std::string& host);
    // When the host's last alert mail went out, if one did.
    std::optional<SystemTime> lastAlert(const std::string& host) const;

private:
    struct Entry {
        bool unanswered = false;
        SystemTime last{};
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> hosts_;
};

} // namespace corvane
