#include "lookup_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace corvane {

struct LookupWorker::Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Work> waiting;
    Outlet* outlet = nullptr; // none once stopped
};

LookupWorker::LookupWorker(Outlet& outlet) : shared_(std::make_shared<Shared>()) { shared_->outlet = &outlet; }

LookupWorker::~LookupWorker() { stop(); }

void LookupWorker::run(Work work) {
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->outlet) return;
        shared_->waiting.push_back(std::move(work));
    }
    shared_->ready.notify_one();
    // Started with the first look-up, from the front end's thread: a
    // terminal command has blocked its signals by then, and the worker
    // inherits that.
    if (!started_) {
        started_ = true;
        std::thread([shared = shared_] { loop(shared); }).detach();
    }
}

void LookupWorker::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->outlet = nullptr;
        shared_->waiting.clear();
    }
    shared_->ready.notify_all();
}

void LookupWorker::loop(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        Work work;
        {
            std::unique_lock lock(shared->mutex);
            shared->ready.wait(lock, [&] { return !shared->outlet || !shared->waiting.empty(); });
            if (!shared->outlet) return;
            work = std::move(shared->waiting.front());
            shared->waiting.pop_front();
        }
        std::function<void()> step = work();
        // Under the lock, so stop() cannot return while the outlet is in use.
        std::lock_guard lock(shared->mutex);
        if (!shared->outlet) return;
        if (step) shared->outlet->resume(std::move(step));
    }
}

} // namespace corvane
