#pragma once
// Where the commands' name look-ups run: one worker thread takes them in
// order, so the front end's thread never waits on DNS. Each look-up hands
// back the step that finishes its command, which the outlet runs on the
// front end's thread; a command pressed again, or stopped, in the meantime
// tells its step by a ticket (see Coordinator).
//
// The worker is never joined: a look-up can wait on an unanswering name
// server for many seconds, and closing must not. stop() cuts the worker
// off from the outlet; a look-up still under way finishes on its own and
// its answer goes nowhere.
#include <functional>
#include <memory>

#include "coordinator/outlet.h"

namespace corvane {

class LookupWorker {
public:
    // Runs on the worker: it may use only what it captured by value, never
    // the coordinator. Gives the step for the front end's thread.
    using Work = std::function<std::function<void()>()>;

    explicit LookupWorker(Outlet& outlet);
    ~LookupWorker(); // stop()
    LookupWorker(const LookupWorker&) = delete;
    LookupWorker& operator=(const LookupWorker&) = delete;

    // From the front end's thread.
    void run(Work work);
    // Drops what waits; nothing is resumed afterwards. Returns at once.
    void stop();

private:
    struct Shared;
    static void loop(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    bool started_ = false; // front end's thread
};

} // namespace corvane
