#pragma once
// The one route by which every job reports to a front end.
//
// Jobs post reports from any thread; each carries its job and run. The
// front end attaches once, from its own thread (the window's UI thread, the
// terminal's main thread): a wake call, from any thread, tells it a batch
// is waiting, and it calls drain() on its thread, which hands over the
// waiting reports oldest first, a bounded batch per call, leaving out those
// whose run is no longer current. That check happens here and nowhere else,
// at the moment of handing over, so once a stop has advanced a run (on the
// front end's thread) nothing of the old run reaches the front end.
//
// A report posted on the front end's own thread (a command's own change,
// such as the animation a Stop ends) is handed over at once, after every
// report waiting before it, so the command has shown its effect when it
// returns. Posting never waits for the front end.
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "coordinator/outlet_events.h"
#include "coordinator/runs.h"

namespace corvane {

class Outlet {
public:
    using Deliver = std::function<void(const std::vector<Report>&)>;
    using Wake = std::function<void()>;
    using Tap = std::function<void(const Report&)>;

    explicit Outlet(const Runs& runs) : runs_(runs) {}
    Outlet(const Outlet&) = delete;
    Outlet& operator=(const Outlet&) = delete;

    // The front end, on its own thread, before any job starts.
    void attach(Deliver deliver, Wake wake);
    // Reports posted from now on are dropped (the front end is going).
    void detach();

    // A recorder: sees every report as it is posted, on the posting thread,
    // current or not (a check that ended before a stop did happen).
    // Subscribe before any job starts.
    void subscribe(Tap tap) { taps_.push_back(std::move(tap)); }

    // Any thread.
    void post(RunTag run, Event event);

    // Any thread: `step` runs on the front end's thread, at its next drain,
    // before the reports waiting then are handed over (a command that
    // waited for a name look-up goes on there). Dropped after detach().
    void resume(std::function<void()> step);

    // The front end's thread: hands over one batch. True when more wait.
    bool drain();

    // Reports handed over per drain at most, so a flood of scan results
    // cannot hold the front end's loop; the rest follow on the next turn.
    static constexpr std::size_t kReportsPerTurn = 4096;

private:
    const Runs& runs_;
    std::vector<Tap> taps_;
    std::mutex mutex_;
    std::vector<Report> pending_;
    std::vector<std::function<void()>> steps_;
    Deliver deliver_;
    Wake wake_;
    std::thread::id consumer_;
    bool wakePending_ = false;
    bool draining_ = false; // a drain on the consumer's thread is under way
};

} // namespace corvane
