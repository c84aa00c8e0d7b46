#include "coordinator.h"

#include "monitor/single_ping_runner.h"
#include "platform/settings_store.h"
#include "probes/address.h"

namespace corvane {

// The monitor engines' reports, as events of the monitor's current run.
class Coordinator::MonitorReports final : public MonitorSink {
public:
    MonitorReports(Outlet& outlet, const RunGate& gate) : outlet_(outlet), gate_(gate) {}
    void clearRows(Epoch e) override { post(e, event::RowsCleared{}); }
    void addRow(Epoch e, const MonitorRow& row) override { post(e, event::RowAdded{row}); }
    void setSystemLabel(Epoch e, const std::string& text) override { post(e, event::SystemLabel{text}); }
    void insertTimeOutLine(Epoch e, const std::string& host, const std::string& line, bool trim) override {
        post(e, event::TimeOutLine{line, trim, host});
    }
    void setAnimation(Epoch e, bool running) override { post(e, event::PingAnimation{running}); }
    void setDeleteEnabled(Epoch e, bool enabled) override { post(e, event::DeleteEnabled{enabled}); }
    void checkDone(Epoch e, const CheckResult& check) override {
        // A stopped run's checks are not published: recorders see every
        // post, and the run's log lines stopped with it too.
        if (gate_.isCurrent(e)) post(e, event::CheckDone{check});
    }
    void alertDone(Epoch e, const std::string& host, const std::string& channel, bool delivered) override {
        if (gate_.isCurrent(e)) post(e, event::AlertDone{host, channel, delivered});
    }
    void passEnded(Epoch e, long passes, bool last, double seconds) override {
        post(e, event::PassEnded{passes, last, seconds});
    }
    void hostTextRefused(Epoch e, const std::string& message) override { post(e, event::InputRefused{message}); }

private:
    void post(Epoch e, Event ev) { outlet_.post({Job::Monitor, e}, std::move(ev)); }
    Outlet& outlet_;
    const RunGate& gate_;
};

// The all-port scans' reports, one event per port result.
class Coordinator::ScanReports final : public PortScanSink {
public:
    explicit ScanReports(Outlet& outlet) : outlet_(outlet) {}
    void tcpResults(std::uint64_t run, const std::vector<PortResult>& batch) override {
        for (const PortResult& r : batch) post(run, event::PortScanned{true, r});
    }
    void tcpLastPortHandedOut(std::uint64_t run) override { post(run, event::TcpLastPortHandedOut{}); }
    void tcpFinished(std::uint64_t run, bool stopped) override { post(run, event::ScanFinished{true, stopped}); }
    void udpResult(std::uint64_t run, PortResult result) override { post(run, event::PortScanned{false, result}); }
    void udpCompleted(std::uint64_t run) override { post(run, event::UdpCompleted{}); }
    void udpFinished(std::uint64_t run, bool stopped) override { post(run, event::ScanFinished{false, stopped}); }
    void scanStarted(std::uint64_t run, bool tcp, bool udp, const NetAddress& target) override {
        post(run, event::ScanStarted{tcp, udp, target.probeFamily(), target.text()});
    }

private:
    void post(std::uint64_t run, Event ev) { outlet_.post({Job::AllPortScan, run}, std::move(ev)); }
    Outlet& outlet_;
};

// The service scan's grid, as events of the current service run.
class Coordinator::ServiceReports final : public ServiceScanSink {
public:
    ServiceReports(Outlet& outlet, RunGate& gate) : outlet_(outlet), gate_(gate) {}
    void setRowCount(int rows) override { post(event::ServiceRows{rows}); }
    void setCell(int row, int column, const std::string& text) override {
        post(event::ServiceCell{row, column, text});
    }
    void scanCompleted() override { post(event::ServiceCompleted{}); }
    void probeNotMade() override { post(event::ServiceProbeNotMade{}); }
    void scanEnded(ServiceScanEnd end) override { post(event::ServiceScanEnded{end}); }

private:
    // The scan's thread belongs to the run current when it started; a new
    // run joins it first, so the current run is the scan's.
    void post(Event ev) { outlet_.post({Job::ServiceScan, gate_.current()}, std::move(ev)); }
    Outlet& outlet_;
    RunGate& gate_;
};

Coordinator::Coordinator(CoordinatorServices s)
    : outlet_(runs_),
      hosts_(monitorGate_,
             [this](int position, int icon) { outlet_.post({Job::HostList, 0}, event::HostIcon{position, icon}); }), settings_(s.settings),
      monitorReports_(std::make_unique<MonitorReports>(outlet_, monitorGate_)),
      scanReports_(std::make_unique<ScanReports>(outlet_)),
      serviceReports_(std::make_unique<ServiceReports>(outlet_, serviceGate_)),
      monitorServices_{options_, hosts_, *monitorReports_, monitorGate_, s.clock, s.tone, s.log,
                       s.settings, s.mailer, s.passwords, s.timing},
      monitor_(std::make_unique<MonitorControl>(monitorServices_)),
      scan_(std::make_unique<AllPortScan>(*scanReports_)),
      service_(std::make_unique<ServiceScanRunner>(*serviceReports_, s.opener)),
      clock_(s.clock),
      singlePort_(std::make_unique<SinglePortJob>(outlet_)),
      testMail_(std::make_unique<TestMailJob>(outlet_)) {
    if (s.hostsFollowStore && s.settings)
        hosts_.followStore(*s.settings, [this](Epoch epoch, const std::string& error) {
            outlet_.post({Job::Monitor, epoch}, event::HostListUnreadable{error});
        });
    runs_.track(Job::Monitor, [this] { return monitorGate_.current(); });
    runs_.track(Job::AllPortScan, [this] { return scan_->current(); });
    runs_.track(Job::ServiceScan, [this] { return serviceGate_.current(); });
    runs_.track(Job::SinglePort, [this] { return singlePort_->current(); });
    runs_.track(Job::TestMail, [this] { return testMail_->current(); });
}

Coordinator::~Coordinator() { shutdown(); }

void Coordinator::loadHosts() {
    if (settings_) hosts_.load(*settings_);
}

void Coordinator::applyStops(Action action) {
    // kMonitorRestart is done by the monitor's own start, which ends its
    // jobs without ending the animation a new start is about to show.
    const unsigned stops = jobsStoppedBy(action);
    // A command still waiting for its look-up is stopped as its job would be.
    if (stops & (kSingleHostPing | kMonitorPass | kMonitorWatchdog | kMonitorRestart)) ++pingTicket_;
    if (stops & kSinglePortConnection) ++connectTicket_;
    if (stops & kAllPortScan) letAllPortScanFinish();
    else if (stops & kAllPortScanQuiet) endAllPortScan(false);
    if (stops & kMonitorWatchdog) monitor_->stopAll();
    else if (stops & (kSingleHostPing | kMonitorPass)) monitor_->stop();
    if (stops & kSinglePortConnection) singlePort_->endRun();
}

void Coordinator::ping(const std::string& hostBox) {
    applyStops(Action::PingPressed);
    if (trimBlanks(hostBox).empty()) return;
    if (!pingHostNeedsLookup(hostBox)) {
        finishPing(preparePingHost(hostBox));
        return;
    }
    afterLookUp(&pingTicket_, [hostBox] { return preparePingHost(hostBox); },
                [this](const PingStart& start) { finishPing(start); });
}

void Coordinator::finishPing(const PingStart& start) {
    const Epoch run = monitorGate_.current();
    if (start.fault == HostTextFault::IpError) refuse(Job::Monitor, run, kIpErrorMessage);
    // A name that does not resolve stays in the box, and the operator hears
    // of it, as with the add box and the single-port box.
    if (start.fault == HostTextFault::Unresolved) refuse(Job::Monitor, run, "Input error!");
    if (!start.start) return;
    outlet_.post({Job::HostList, 0}, event::PingBox{start.hostBox});
    options_.set([&] {
        PingOptions o = options_.get();
        o.host = start.hostBox;
        return o;
    }());
    applyStops(Action::PingStarts);
    monitor_->startPing();
}

void Coordinator::stop() { applyStops(Action::Stop); }

void Coordinator::pingAll(long passes) {
    applyStops(Action::PingAll);
    monitor_->startPingAll(passes);
}

void Coordinator::stopAll() { applyStops(Action::StopAll); }

std::uint64_t Coordinator::startAllPortScan(const AllPortScanRequest& request) {
    if (!mayWaitOnDns(request.hostText)) return finishAllPortScan(request, resolveHost(request.hostText));
    // An earlier scan ends now, as it would for a start that resolves at once.
    if (scan_->tcpRunning() || scan_->udpRunning()) scan_->cancel();
    afterLookUp(&scanTicket_, [host = request.hostText] { return resolveHost(host); },
                [this, request](const HostAddress& resolved) { finishAllPortScan(request, resolved); });
    return 0;
}

std::uint64_t Coordinator::finishAllPortScan(const AllPortScanRequest& request, const HostAddress& resolved) {
    HostTextFault fault = HostTextFault::None;
    const std::uint64_t run = scan_->startResolved(request, resolved, &fault);
    if (run == 0) {
        if (fault == HostTextFault::IpError) refuse(Job::AllPortScan, scan_->current(), kIpErrorMessage);
        refuse(Job::AllPortScan, scan_->current(), "Input error!");
        return 0;
    }
    applyStops(Action::AllPortScanStarts);
    return run;
}

void Coordinator::stopAllPortScan() { applyStops(Action::AllPortScanStop); }

void Coordinator::cancelAllPortScan() { endAllPortScan(false); }

void Coordinator::letAllPortScanFinish() {
    ++scanTicket_; // a start waiting for its look-up is over too
    // The run stays current: the probes in flight show their rows.
    if (scan_->tcpRunning() || scan_->udpRunning()) scan_->finish();
    outlet_.post({Job::AllPortScan, scan_->current()}, event::ScanStopping{});
}

void Coordinator::endAllPortScan(bool animation) {
    ++scanTicket_; // a start waiting for its look-up is over too
    // The run moves on first: what the scans still have waiting is stale,
    // and the front end hears of the end under the new run.
    scan_->cancel();
    outlet_.post({Job::AllPortScan, scan_->current()}, event::ScanCancelled{animation});
}

void Coordinator::newServiceRun() {
    service_->stopAndJoin();
    serviceGate_.advance();
}

void Coordinator::startServiceScan(ServiceScanJob job) { service_->start(std::move(job)); }

bool Coordinator::singlePortConnect(const std::string& hostBox, const std::string& portBox) {
    applyStops(Action::SinglePortConnect);
    if (!mayWaitOnDns(hostBox)) return finishSinglePortConnect(lookUpConnectTarget(hostBox), portBox);
    afterLookUp(&connectTicket_, [hostBox] { return lookUpConnectTarget(hostBox); },
                [this, portBox](const ConnectTarget& target) { finishSinglePortConnect(target, portBox); });
    return true;
}

Coordinator::ConnectTarget Coordinator::lookUpConnectTarget(const std::string& hostBox) {
    ConnectTarget target{resolveHost(hostBox), {}};
    // A name's every address, both families, to try in turn; an address
    // literal (or a text checked as a dotted one) stands alone.
    if (target.resolved.ok())
        target.addresses = connectAddresses(mayWaitOnDns(hostBox) ? trimBlanks(hostBox) : target.resolved.text);
    return target;
}

bool Coordinator::finishSinglePortConnect(const ConnectTarget& target, const std::string& portBox) {
    const HostAddress& address = target.resolved;
    if (address.fault == HostTextFault::IpError) refuse(Job::SinglePort, singlePort_->current(), kIpErrorMessage);
    if (!address.ok()) {
        refuse(Job::SinglePort, singlePort_->current(), "Input error!");
        return false;
    }
    if (const auto error = portBoxError(portBox)) {
        refuse(Job::SinglePort, singlePort_->current(), *error);
        return false;
    }
    applyStops(Action::SinglePortStarts);
    singlePort_->setPortBox(portBox);
    // The addresses, looked up once, on the look-up worker for a name (a
    // "/" tail still fails there, as the host text would).
    singlePort_->connect(address.text, clock_.now(), &target.addresses);
    return true;
}

bool Coordinator::hostOptionsOpened() {
    if (!monitor_->monitorActive()) return false;
    applyStops(Action::HostOptionsOpen);
    return true;
}

void Coordinator::pingHere(const std::string& host, long count, std::stop_token stop) {
    PingOptions options = options_.get();
    options.host = host;
    options_.set(options);
    const Epoch epoch = monitorGate_.current();
    SinglePingRunner ping(monitorServices_, epoch);
    monitorReports_->clearRows(epoch);
    for (long i = 0; count == 0 || i < count; ++i) {
        if (count != 0 && i + 1 == count) {
            options.msec = "0"; // no pause after the last echo
            options_.set(options);
        }
        if (!ping.pingOnce(stop)) break;
    }
}

void Coordinator::requestClose() {
    closing_.request_stop();
    monitor_->stopAll();
    singlePort_->requestStop();
    testMail_->requestStop();
}

void Coordinator::shutdown() {
    closing_.request_stop();
    // The front end is going: nothing reaches it from here on, not even
    // what a job posted while it was told to stop.
    outlet_.detach();
    lookups_.stop();
    if (scan_) endAllPortScan(false);
    if (service_) {
        service_->stopAndJoin();
        serviceGate_.advance();
    }
    monitor_.reset(); // advances the epoch, stops and joins every job
    if (singlePort_) singlePort_->endRun();
    if (testMail_) testMail_->endRun();
}

} // namespace corvane
