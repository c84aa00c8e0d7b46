#include "outlet.h"

namespace corvane {

void Outlet::attach(Deliver deliver, Wake wake) {
    std::lock_guard lock(mutex_);
    deliver_ = std::move(deliver);
    wake_ = std::move(wake);
    consumer_ = std::this_thread::get_id();
}

void Outlet::detach() {
    std::lock_guard lock(mutex_);
    deliver_ = nullptr;
    wake_ = nullptr;
    pending_.clear();
    steps_.clear();
}

void Outlet::resume(std::function<void()> step) {
    Wake wake;
    {
        std::lock_guard lock(mutex_);
        if (!deliver_) return;
        steps_.push_back(std::move(step));
        if (!wakePending_) {
            wakePending_ = true;
            wake = wake_;
        }
    }
    if (wake) wake();
}

void Outlet::post(RunTag run, Event event) {
    Report report{run, std::move(event)};
    for (const Tap& tap : taps_) tap(report);
    bool here = false;
    Wake wake;
    {
        std::lock_guard lock(mutex_);
        if (!deliver_) return;
        pending_.push_back(std::move(report));
        here = std::this_thread::get_id() == consumer_;
        if (!here && !wakePending_) {
            wakePending_ = true;
            wake = wake_;
        }
        // A report posted while the consumer delivers is taken by that drain.
        if (here && draining_) return;
    }
    if (here) {
        while (drain()) {
        }
    } else if (wake) {
        wake();
    }
}

bool Outlet::drain() {
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard lock(mutex_);
        if (!draining_) steps.swap(steps_);
    }
    // Outside the lock and before this turn's reports: a step is a command
    // going on, and what it posts here is handed over at once.
    for (auto& step : steps) step();
    std::vector<Report> turn;
    Deliver deliver;
    {
        std::lock_guard lock(mutex_);
        wakePending_ = false;
        if (draining_ || pending_.empty() || !deliver_) return !draining_ && !steps_.empty();
        if (pending_.size() <= kReportsPerTurn) {
            turn.swap(pending_);
        } else {
            turn.assign(std::make_move_iterator(pending_.begin()),
                        std::make_move_iterator(pending_.begin() + kReportsPerTurn));
            pending_.erase(pending_.begin(), pending_.begin() + kReportsPerTurn);
        }
        deliver = deliver_;
        draining_ = true;
    }
    // The one place where a stopped run's reports are left out.
    std::erase_if(turn, [this](const Report& r) { return !runs_.isCurrent(r.run); });
    if (!turn.empty()) deliver(turn);
    std::lock_guard lock(mutex_);
    draining_ = false;
    return !pending_.empty() || !steps_.empty();
}

} // namespace corvane
