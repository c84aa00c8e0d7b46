#include "monitor_control.h"

#include <cctype>

#include "monitor/monitor_pass_runner.h"
#include "monitor/single_ping_runner.h"
#include "probes/address.h"
#include "probes/net_address.h"

namespace corvane {

namespace {
// The host box's text as an IPv6 literal (bracketed or not, with a zone).
std::optional<NetAddress> ipv6Literal(const std::string& trimmed) {
    auto literal = NetAddress::parse(trimmed);
    if (literal && literal->family != AddressFamily::IPv6) literal.reset();
    return literal;
}
} // namespace

bool pingHostNeedsLookup(const std::string& hostBox) {
    const std::string trimmed = trimBlanks(hostBox);
    return !trimmed.empty() && !std::isdigit(static_cast<unsigned char>(trimmed.back())) &&
           !ipv6Literal(trimmed);
}

PingStart preparePingHost(const std::string& hostBox) {
    PingStart result{hostBox, false, HostTextFault::Blank};
    const std::string trimmed = trimBlanks(hostBox);
    if (trimmed.empty()) return result;
    // An IPv6 literal stands for itself; the box shows its canonical text.
    if (const auto literal = ipv6Literal(trimmed)) {
        result.hostBox = literal->text();
        result.fault = HostTextFault::None;
        result.start = true;
        return result;
    }
    if (pingHostNeedsLookup(hostBox)) {
        result.hostBox = resolveHostName(hostBox);
        if (result.hostBox.empty()) {
            result.fault = HostTextFault::Unresolved; // the box empties without a word
            return result;
        }
        // A name whose first address is IPv6.
        if (ipv6Literal(result.hostBox)) {
            result.fault = HostTextFault::None;
            result.start = true;
            return result;
        }
    }
    result.fault = checkDottedAddress(result.hostBox);
    result.start = result.fault == HostTextFault::None;
    return result;
}

MonitorControl::MonitorControl(const MonitorServices& services) : s_(services), alerting_(s_) {}

MonitorControl::~MonitorControl() {
    std::vector<Job> all;
    {
        std::lock_guard lock(mutex_);
        s_.gate.advance();
        alerting_.dropStaleDeliveries();
        retire(launcher_);
        retire(watchdog_);
        retire(runner_);
        retire(pinger_);
        all.swap(retired_);
    }
    all.clear(); // joins; every job has been asked to stop
}

template <class Body>
MonitorControl::Job MonitorControl::spawn(std::atomic<int>& live, Body body) {
    Job job;
    job.done = std::make_shared<std::atomic<bool>>(false);
    job.thread = std::jthread([&live, done = job.done, body = std::move(body)](std::stop_token stop) mutable {
        ++live;
        try {
            body(stop);
        } catch (...) {
            // No exception leaves a job's thread.
        }
        --live;
        done->store(true);
    });
    return job;
}

MonitorControl::Job MonitorControl::spawnRunner(Epoch epoch, std::shared_ptr<PassLimit> limit) {
    return spawn(liveRunners_, [this, epoch, limit = std::move(limit)](std::stop_token stop) {
        MonitorPassRunner runner(s_, alerting_, epoch, limit.get());
        runner.execute(stop);
    });
}

MonitorControl::Job MonitorControl::spawnWatchdog() {
    return spawn(liveWatchdogs_, [this](std::stop_token stop) { watchdog(stop); });
}

// The watchdog: every period, the pass runner is replaced by a new one
// that starts over at the first host, whatever the old one was doing.
void MonitorControl::watchdog(std::stop_token stop) {
    while (s_.clock.sleepFor(s_.timing.watchdogPeriod, stop)) {
        Job old;
        {
            std::lock_guard lock(mutex_);
            if (stop.stop_requested()) return;
            old = std::move(runner_);
        }
        if (old) {
            old.thread.request_stop();
            old.thread.join();
        }
        std::lock_guard lock(mutex_);
        if (stop.stop_requested()) return;
        runner_ = spawnRunner(s_.gate.current(), passLimit_);
    }
}

void MonitorControl::retire(Job& job) {
    if (job) {
        job.thread.request_stop();
        retired_.push_back(std::move(job));
    }
    job = Job{};
    // Jobs that have ended are joined at no cost; the others stay until they end.
    std::erase_if(retired_, [](Job& j) { return j.done->load(); });
}

void MonitorControl::launch(Epoch epoch, bool monitor) {
    launcher_ = spawn(liveLaunchers_, [this, epoch, monitor](std::stop_token stop) {
        if (!s_.clock.sleepFor(s_.timing.startDelay, stop)) return;
        s_.sink.setAnimation(epoch, true);
        std::lock_guard lock(mutex_);
        if (stop.stop_requested()) return;
        if (monitor) {
            runner_ = spawnRunner(epoch, passLimit_);
            watchdog_ = spawnWatchdog();
        } else {
            pinger_ = spawn(livePingers_, [this, epoch](std::stop_token stop) {
                SinglePingRunner pinger(s_, epoch);
                pinger.execute(stop);
            });
        }
    });
}

Epoch MonitorControl::retireJobs(bool watchdog) {
    const Epoch epoch = s_.gate.advance();
    // Notices of the ended run are not delivered, as its mails never were.
    alerting_.dropStaleDeliveries();
    retire(launcher_);
    if (watchdog) retire(watchdog_);
    retire(runner_);
    retire(pinger_);
    return epoch;
}

void MonitorControl::startPing() {
    stopAll();
    std::lock_guard lock(mutex_);
    launch(s_.gate.current(), false);
}

void MonitorControl::stop() {
    Epoch epoch;
    {
        std::lock_guard lock(mutex_);
        epoch = retireJobs(false);
    }
    s_.sink.setAnimation(epoch, false);
}

void MonitorControl::startPingAll(long passes) {
    Epoch epoch;
    {
        std::lock_guard lock(mutex_);
        epoch = retireJobs(true);
        monitorRun_ = true;
        passLimit_ = std::make_shared<PassLimit>();
        passLimit_->passes = passes;
        launch(epoch, true);
    }
    s_.sink.setDeleteEnabled(epoch, false);
}

void MonitorControl::stopAll() {
    Epoch epoch;
    {
        std::lock_guard lock(mutex_);
        epoch = retireJobs(true);
        monitorRun_ = false;
    }
    s_.sink.setAnimation(epoch, false);
    s_.sink.setDeleteEnabled(epoch, true);
}

bool MonitorControl::monitorActive() const {
    std::lock_guard lock(mutex_);
    return monitorRun_;
}

} // namespace corvane
