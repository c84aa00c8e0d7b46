#pragma once
// What alerting remembers of each host between checks, beside its failure
// count: when its last down notice was issued (for the least time between
// two), and whether one reached somebody since the host last answered
// (for the up notice). Lives as long as the failure tally, across runs.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/local_time.h"

namespace corvane {

class AlertPacing {
public:
    // A down notice of `host` was issued at `when` (delivered or not).
    void issued(const std::string& host, SystemTime when);
    // A down notice of `host` reached at least one channel.
    void delivered(const std::string& host);
    // The host answered: true when a down notice had reached somebody since
    // it last answered. The mark is cleared; the time of issue is kept.
    bool answered(const std::string& host);
    // When the host's last down notice was issued, if one was.
    std::optional<SystemTime> lastAlert(const std::string& host) const;

private:
    struct Entry {
        bool unanswered = false;
        std::optional<SystemTime> last;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> hosts_;
};

} // namespace corvane
