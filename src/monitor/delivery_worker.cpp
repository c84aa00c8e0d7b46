#include "delivery_worker.h"

namespace corvane {

DeliveryWorker::DeliveryWorker(Deliver deliver, const RunGate& gate) : deliver_(std::move(deliver)), gate_(gate) {}

DeliveryWorker::~DeliveryWorker() {
    std::jthread thread;
    {
        std::lock_guard lock(mutex_);
        inFlight_.request_stop();
        thread = std::move(thread_);
    }
    if (thread.joinable()) {
        thread.request_stop();
        thread.join();
    }
}

DeliveryWorker::Posted DeliveryWorker::post(AlertNotice notice) {
    {
        std::lock_guard lock(mutex_);
        for (const AlertNotice& waiting : queue_)
            if (waiting.host == notice.host && waiting.state == notice.state && waiting.epoch == notice.epoch)
                return Posted::AlreadyQueued;
        if (queue_.size() >= kCapacity) return Posted::QueueFull;
        queue_.push_back(std::move(notice));
        // The thread starts with the first notice: a monitor that never
        // alerts keeps none (and a process that forks has no thread to lose).
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    wake_.notify_one();
    return Posted::Queued;
}

void DeliveryWorker::dropStale() {
    {
        std::lock_guard lock(mutex_);
        const Epoch now = gate_.current();
        std::erase_if(queue_, [now](const AlertNotice& n) { return n.epoch != now; });
        if (busy_ && busyEpoch_ != now) inFlight_.request_stop();
    }
    idle_.notify_all();
}

bool DeliveryWorker::waitIdle(std::chrono::milliseconds limit, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, stop, limit, [this] { return queue_.empty() && !busy_; });
}

void DeliveryWorker::run(std::stop_token stop) {
    for (;;) {
        AlertNotice notice;
        std::stop_token token;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            notice = std::move(queue_.front());
            queue_.pop_front();
            if (!gate_.isCurrent(notice.epoch)) {
                lock.unlock();
                idle_.notify_all();
                continue; // its run has ended: not delivered
            }
            busy_ = true;
            busyEpoch_ = notice.epoch;
            inFlight_ = std::stop_source();
            token = inFlight_.get_token();
        }
        {
            std::stop_callback link(stop, [this] {
                std::lock_guard lock(mutex_);
                inFlight_.request_stop();
            });
            try {
                deliver_(notice, token);
            } catch (...) {
                // A delivery reports its own failures; nothing leaves this thread.
            }
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

} // namespace corvane
