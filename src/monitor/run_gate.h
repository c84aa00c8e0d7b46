#pragma once
// The epoch rule: every report of a job carries the epoch its run started
// in; stopping advances the epoch, and a report is applied only while its
// epoch is still current. What a stopped run produces afterwards is dropped,
// however late it arrives.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvane {

using Epoch = std::uint64_t;

class RunGate {
public:
    Epoch current() const { return epoch_.load(); }
    bool isCurrent(Epoch epoch) const { return epoch_.load() == epoch; }

    // Ends every run begun so far. Waits for a gated action in progress, so
    // once this returns none of the old epoch can start.
    Epoch advance() {
        std::lock_guard lock(mutex_);
        return ++epoch_;
    }

    // Runs `action` when `epoch` is current, atomically with respect to
    // advance(). Used where the report is applied on the worker's own
    // thread (log lines, the failure tally, recording sinks). An action may
    // apply again inside (a log line and its check's record together).
    template <class F>
    bool apply(Epoch epoch, F&& action) {
        std::lock_guard lock(mutex_);
        if (epoch_.load() != epoch) return false;
        action();
        return true;
    }

private:
    std::recursive_mutex mutex_;
    std::atomic<Epoch> epoch_{1};
};

} // namespace corvane
