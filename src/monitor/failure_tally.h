#pragma once
// Failed checks counted per host text, in the order they were counted.
// Lives as long as the main window; survives Stop All and new runs.
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

class FailureTally {
public:
    // Appends one entry for `host`; gives the host's count afterwards.
    int add(const std::string& host);
    // The number of entries equal to `host` (exact, case-sensitive).
    int count(const std::string& host) const;
    // Removes every entry of `host`.
    void reset(const std::string& host);
    std::vector<std::string> entries() const;

private:
    // Only one pass runner at a time uses the tally; the lock covers a
    // stopped runner still winding down while the next one starts.
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

} // namespace corvane
