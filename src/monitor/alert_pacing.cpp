#include "alert_pacing.h"

namespace corvane {

void AlertPacing::issued(const std::string& host, SystemTime when) {
    std::lock_guard hold(mutex_);
    hosts_[host].last = when;
}

void AlertPacing::delivered(const std::string& host) {
    std::lock_guard hold(mutex_);
    hosts_[host].unanswered = true;
}

bool AlertPacing::answered(const std::string& host) {
    std::lock_guard hold(mutex_);
    auto it = hosts_.find(host);
    if (it == hosts_.end() || !it->second.unanswered) return false;
    it->second.unanswered = false;
    return true;
}

std::optional<SystemTime> AlertPacing::lastAlert(const std::string& host) const {
    std::lock_guard hold(mutex_);
    auto it = hosts_.find(host);
    if (it == hosts_.end()) return std::nullopt;
    return it->second.last;
}

} // namespace corvane
