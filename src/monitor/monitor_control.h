#pragma once
// Starts and stops the single-host ping and the monitor run (pass runner
// plus watchdog) as the Ping page's buttons ask. Every operation is meant
// for the UI thread and returns at once: the 1500 ms start delay runs on a
// thread of its own, and a stopped job is never joined there.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "monitor/host_alerting.h"
#include "monitor/monitor_pass_runner.h"
#include "monitor/monitor_services.h"
#include "probes/address.h"

namespace corvane {

// The start rules of Ping for the host box: nothing for a blank box; an
// IPv6 literal (bracketed or not, with a zone) is taken in its canonical
// text; a name (last character no digit) is replaced by its address (the
// empty text when it does not resolve); the result must be an IPv6 address
// or a valid dotted address (IpError: "IP Error!" otherwise). `hostBox` is what the box
// shows now. Runs the name lookup.
struct PingStart {
    std::string hostBox;
    bool start = false;
    HostTextFault fault = HostTextFault::None;
};
PingStart preparePingHost(const std::string& hostBox);
// Whether preparePingHost runs the name look-up for `hostBox` (a text that
// does not end in a digit), so the caller can keep it off a UI thread.
bool pingHostNeedsLookup(const std::string& hostBox);

class MonitorControl {
public:
    explicit MonitorControl(const MonitorServices& services);
    // Stops every job and waits for them to end.
    ~MonitorControl();
    MonitorControl(const MonitorControl&) = delete;
    MonitorControl& operator=(const MonitorControl&) = delete;

    // Ping: stops everything (as stopAll), then after the start delay
    // starts the ping animation and the single-host ping. The caller has stopped the
    // all-port scans and checked the host box with preparePingHost.
    void startPing();
    // Stop: ends the pass runner (not the watchdog) and the single-host ping, stops the ping animation.
    void stop();
    // Ping all: disables "Delete", ends the single-host ping and any monitor
    // run, then after the start delay starts the ping animation, a pass runner and a
    // watchdog. The caller has stopped the all-port scans.
    // `passes`: the run ends its passes after that many (0: until stopped);
    // the sink hears of each pass's end.
    void startPingAll(long passes = 0);
    // Stop all: ends the monitor run and the single-host ping, stops
    // the ping animation, enables "Delete". Once it returns, nothing of the old jobs
    // reaches the views, the log, the icons, the tally or a mail.
    void stopAll();

    // A monitor run is active (its watchdog or its start is pending):
    // the host options dialog stops it and starts a new one on close.
    bool monitorActive() const;

    HostAlerting& alerting() { return alerting_; }

    // Threads running their job's body now, for tests and diagnostics.
    struct Live {
        int pingers = 0, runners = 0, watchdogs = 0;
    };
    Live live() const { return {livePingers_.load(), liveRunners_.load(), liveWatchdogs_.load()}; }

private:
    struct Job {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
        explicit operator bool() const { return thread.joinable(); }
    };
    template <class Body>
    Job spawn(std::atomic<int>& live, Body body);
    Job spawnRunner(Epoch epoch, std::shared_ptr<PassLimit> limit);
    Job spawnWatchdog();
    void watchdog(std::stop_token stop);
    // With mutex_ held: ask the job to stop and keep it until it has ended.
    void retire(Job& job);
    // Advances the epoch and lets go of the current jobs (the watchdog too
    // when asked); called with mutex_ held.
    Epoch retireJobs(bool watchdog);
    void launch(Epoch epoch, bool monitor);

    MonitorServices s_;
    HostAlerting alerting_;
    mutable std::mutex mutex_; // the job references; never held while a job reports
    Job launcher_, pinger_, runner_, watchdog_;
    std::vector<Job> retired_;
    std::atomic<int> livePingers_{0}, liveRunners_{0}, liveWatchdogs_{0}, liveLaunchers_{0};
    bool monitorRun_ = false; // from Ping all to Stop all, across watchdog restarts
    std::shared_ptr<PassLimit> passLimit_; // of the monitor run under way
};

} // namespace corvane
