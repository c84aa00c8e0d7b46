#pragma once
// Runs one channel's delivery under its own deadline: the work gets a stop
// token that fires at the deadline or when the outer token does, so a
// channel that hangs cannot hold the delivery worker past its limit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace corvane {

template <class Work>
auto withDeadline(std::chrono::milliseconds limit, std::stop_token outer, bool& expired, Work&& work) {
    std::stop_source inner;
    std::stop_callback link(outer, [&] { inner.request_stop(); });
    std::atomic<bool> late{false};
    std::jthread timer([&](std::stop_token done) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, done, limit, [] { return false; }) && !done.stop_requested()) {
            late = true;
            inner.request_stop();
        }
    });
    auto result = work(inner.get_token());
    timer.request_stop();
    timer.join();
    expired = late.load() && !outer.stop_requested();
    return result;
}

} // namespace corvane
