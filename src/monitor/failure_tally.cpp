#include "failure_tally.h"

#include <algorithm>

namespace corvane {

int FailureTally::add(const std::string& host) {
    std::lock_guard lock(mutex_);
    entries_.push_back(host);
    return static_cast<int>(std::count(entries_.begin(), entries_.end(), host));
}

int FailureTally::count(const std::string& host) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(entries_.begin(), entries_.end(), host));
}

void FailureTally::reset(const std::string& host) {
    std::lock_guard lock(mutex_);
    std::erase(entries_, host);
}

std::vector<std::string> FailureTally::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

} // namespace corvane
