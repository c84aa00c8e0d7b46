#include "lookup_worker.h"

namespace corvane {

LookupWorker::LookupWorker(Outlet& outlet) : outlet_(outlet) {}

LookupWorker::~LookupWorker() { stop(); }

void LookupWorker::run(Work work) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(work));
    }
    // Started with the first look-up, from the front end's thread: a
    // terminal command has blocked its signals by then, and the worker
    // inherits that.
    if (!thread_.joinable() && !stopped_) thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
    ready_.notify_one();
}

void LookupWorker::stop() {
    stopped_ = true;
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    waiting_.clear();
}

void LookupWorker::loop(std::stop_token stop) {
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            if (!ready_.wait(lock, stop, [this] { return !waiting_.empty(); })) return;
            work = std::move(waiting_.front());
            waiting_.pop_front();
        }
        std::function<void()> step = work();
        if (stop.stop_requested()) return;
        if (step) outlet_.resume(std::move(step));
    }
}

} // namespace corvane
