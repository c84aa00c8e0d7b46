#pragma once
// Where the commands' name look-ups run: one worker thread takes them in
// order, so the front end's thread never waits on DNS. Each look-up hands
// back the step that finishes its command, which the outlet runs on the
// front end's thread; a command pressed again, or stopped, in the meantime
// tells its step by a ticket (see Coordinator).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "coordinator/outlet.h"

namespace corvane {

class LookupWorker {
public:
    // Runs on the worker; gives the step for the front end's thread.
    using Work = std::function<std::function<void()>()>;

    explicit LookupWorker(Outlet& outlet);
    ~LookupWorker(); // drops what waits, finishes the look-up under way
    LookupWorker(const LookupWorker&) = delete;
    LookupWorker& operator=(const LookupWorker&) = delete;

    // From the front end's thread.
    void run(Work work);
    // Drops what waits and joins; nothing is resumed afterwards.
    void stop();

private:
    void loop(std::stop_token stop);

    Outlet& outlet_;
    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<Work> waiting_;
    bool stopped_ = false; // front end's thread
    std::jthread thread_;
};

} // namespace corvane
