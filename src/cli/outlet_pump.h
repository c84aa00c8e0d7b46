#pragma once
// The terminal's side of the coordinator's outlet: the command's own thread
// attaches, sleeps until a job wakes it, and drains the waiting reports
// itself, in order, as the window's report pump does on the UI thread.
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stop_token>

#include "coordinator/outlet.h"
#include "platform/terminal_text.h"

namespace corvane::cli {

class OutletPump {
public:
    using Apply = std::function<void(const Report&)>;

    // On the command's thread, before any job starts. The words of an input
    // a command or job could not use go to stderr, as a window shows them
    // in a box; every report also goes to `apply`.
    OutletPump(Outlet& outlet, Apply apply) : outlet_(outlet) {
        outlet_.attach(
            [apply = std::move(apply)](const std::vector<Report>& reports) {
                for (const Report& r : reports) {
                    if (auto* refused = std::get_if<event::InputRefused>(&r.event))
                        std::fprintf(stderr, "%s\n", terminalText(refused->message).c_str());
                    apply(r);
                }
            },
            [this] {
                {
                    std::lock_guard lock(mutex_);
                    woken_ = true;
                }
                wake_.notify_all();
            });
    }
    OutletPump(const OutletPump&) = delete;
    OutletPump& operator=(const OutletPump&) = delete;
    ~OutletPump() { outlet_.detach(); }

    // Hands over reports as they come until `done()` holds (checked after
    // every batch) or `stop` is requested; false for the stop.
    bool runUntil(const std::function<bool()>& done, std::stop_token stop) {
        while (!done()) {
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait(lock, stop, [this] { return woken_; })) return false;
                woken_ = false;
            }
            while (outlet_.drain() && !done()) {
            }
        }
        return true;
    }
    // Hands over what waits now.
    void drainWaiting() {
        while (outlet_.drain()) {
        }
    }

private:
    Outlet& outlet_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool woken_ = false;
};

} // namespace corvane::cli
