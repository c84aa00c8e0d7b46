#pragma once
// The alert delivery worker: notices wait in a bounded queue and one
// thread of its own delivers them, so a channel that is slow or silent
// never holds up the monitor's checks; the thread starts with the first notice. A notice of a stopped run is not
// delivered, and one in flight is cut off when its run stops.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "monitor/alert_notice.h"

namespace corvane {

class DeliveryWorker {
public:
    using Deliver = std::function<void(const AlertNotice&, std::stop_token)>;
    static constexpr std::size_t kCapacity = 32;

    // `deliver` runs on the worker's thread, one notice at a time; it must
    // not throw. `current` tells which run is current (RunGate).
    DeliveryWorker(Deliver deliver, const RunGate& gate);
    ~DeliveryWorker(); // cuts off the delivery in flight and joins
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    enum class Posted { Queued, AlreadyQueued, QueueFull };
    // Queues `notice` unless the same host's notice of the same state is
    // waiting already, or the queue is full (the caller leaves the trace).
    Posted post(AlertNotice notice);
    // Drops the waiting notices of runs that are no longer current and
    // cuts off the one in flight if its run has ended.
    void dropStale();
    // Waits until nothing waits and nothing is in flight, at most `limit`
    // and not past `stop`; true when idle.
    bool waitIdle(std::chrono::milliseconds limit, std::stop_token stop = {});

private:
    void run(std::stop_token stop);

    Deliver deliver_;
    const RunGate& gate_;
    std::mutex mutex_;
    std::condition_variable_any wake_, idle_;
    std::deque<AlertNotice> queue_;
    bool busy_ = false;
    Epoch busyEpoch_ = 0;
    std::stop_source inFlight_;
    std::jthread thread_; // started by the first post()
};

} // namespace corvane
