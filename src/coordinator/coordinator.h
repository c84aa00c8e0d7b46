#pragma once
// Between a front end and the engines: owns the jobs (the single-host ping
// and monitor run with their failure tally, the all-port scans, the service
// scan, the single-port connection, the options dialog's test mail), the
// host list model, the Ping page's option snapshot and the one outlet every
// job reports through, and gives one command per operator action. Commands
// are called on the front end's thread (the one that attached to the
// outlet) and return at once; each first stops what the stop rules say.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>

#include "coordinator/host_list.h"
#include "coordinator/lookup_worker.h"
#include "coordinator/outlet.h"
#include "coordinator/ping_options.h"
#include "coordinator/runs.h"
#include "coordinator/single_port_job.h"
#include "coordinator/stop_rules.h"
#include "coordinator/test_mail_job.h"
#include "monitor/monitor_control.h"
#include "monitor/stored_host_list.h"
#include "scan/all_port_scan.h"
#include "scan/service_scan.h"

namespace corvane {

struct CoordinatorServices {
    Clock& clock;
    Tone& tone;
    ActivityLog log;
    SettingsStore* settings;  // host list and alert keys; none: an empty list, no alerts
    AlertMailer* mailer;      // none: alerts are counted but never mailed
    PasswordLookup passwords;
    MonitorTiming timing{};
    Opener* opener = nullptr; // opens the service scan's log at its end; none: not opened
    // The monitor reads the stored host list anew at every pass (a monitor
    // without a window, whose list others edit); an unreadable store comes
    // as event::HostListUnreadable and ends that pass.
    bool hostsFollowStore = false;
};

class Coordinator {
public:
    explicit Coordinator(CoordinatorServices services);
    // Stops every job and waits for it to end.
    ~Coordinator();
    Coordinator(const Coordinator&) = delete;
    Coordinator& operator=(const Coordinator&) = delete;

    Outlet& outlet() { return outlet_; }
    HostList& hosts() { return hosts_; }
    // The front end writes a new snapshot whenever an option changes.
    void setPingOptions(const PingOptions& options) { options_.set(options); }
    PingOptions pingOptions() const { return options_.get(); }
    FailureTally& failures() { return monitor_->alerting().tally(); }
    // The monitor's alerting: its notices on their way (a terminal waits
    // for them after its last pass).
    HostAlerting& alerting() { return monitor_->alerting(); }

    // Rebuilds the host list from the store.
    void loadHosts();

    // The host list's commands (the window's tree sends them; it only
    // renders the model). The store decides by StoredHostList's rules, the
    // model follows, and event::HostsChanged tells the tree; each refusal
    // ("IP Error!", "Input error!", "Error Record.", a store error) comes as
    // event::InputRefused. An added name is looked up on the worker.
    void addHost(const std::string& text);
    // The host entry at `position`: a name the list already has is refused
    // and nothing changes. Renamed, or Missing when the store no longer
    // had the old name (the entry is renamed all the same), or Taken.
    StoredHostList::Rename renameHost(int position, const std::string& newText);
    // The hosts go from the store (their alert settings stay); the list is
    // read anew.
    void removeHosts(const std::vector<std::string>& hosts);
    // The operator's Disable and Enable of the node at `position`; a host
    // entry's state is kept in the store.
    void setHostEnabled(int position, bool enabled);

    // Commands that take a host text resolve it on the front end's thread
    // only when that cannot wait on DNS (a numeric address); a name goes to
    // the look-up worker and the command goes on on the front end's thread
    // when the answer comes, unless a stop of its job came first. Waiting
    // commands go on in the order they were given.

    // The Ping page. ping() stops the all-port scans, then checks the host
    // box (preparePingHost: a name becomes its address) and starts the
    // single-host ping on it: the box shows the address (event::PingBox);
    // "IP Error!", or "Input error!" for a name without an address, comes
    // as event::InputRefused.
    void ping(const std::string& hostBox);
    void stop();
    // `passes`: the run stops passing after that many (0: until Stop all);
    // each pass's end comes as event::PassEnded.
    void pingAll(long passes = 0);
    void stopAll();
    // A monitor run is active (from Ping all until Stop all).
    bool monitorActive() const { return monitor_->monitorActive(); }
    // Threads of the ping and monitor jobs running now (tests, diagnostics).
    MonitorControl::Live monitorLive() const { return monitor_->live(); }

    // The All Port Scan page. Starts the scans (an earlier one is cancelled
    // first) and stops the ping and monitor run. A host that does not
    // resolve starts nothing: "Input error!" comes as event::InputRefused.
    // The new run, or 0 when refused or waiting for the look-up.
    std::uint64_t startAllPortScan(const AllPortScanRequest& request);
    // Stop: both scans hand out no more ports and their animation ends;
    // the probes in flight finish and show their rows (under the same run),
    // then each scan's end follows. Cancel drops them.
    void stopAllPortScan();
    // Both scans end; returns once their workers have ended.
    void cancelAllPortScan();
    bool tcpScanRunning() const { return scan_->tcpRunning(); }
    bool udpScanRunning() const { return scan_->udpRunning(); }
    std::uint64_t currentScan() const { return scan_->current(); }

    // The Service Scan page. A new run: whatever a running scan still has on
    // its way is dropped; the running scan ends first (returns once it has).
    void newServiceRun();
    void startServiceScan(ServiceScanJob job);
    // Asks the scan to stop; its last reports still arrive.
    void stopServiceScan() { service_->stop(); }
    bool serviceScanRunning() const { return service_->running(); }

    // The Single Port Scan page's Connect, with the host and port boxes as
    // they are. Stops the all-port scans; a host that does not resolve
    // ("Input error!") or a port box in error ends it there with
    // event::InputRefused (false when refused at once: a connection already
    // open goes on). Otherwise the running connection's run ends and the
    // client starts; the banner and the port box's new text are shown
    // when it starts, the rest follows from the job's worker.
    bool singlePortConnect(const std::string& hostBox, const std::string& portBox);
    // The port box changed: the connection's lines read it from here.
    void setSinglePortBox(const std::string& text) { singlePort_->setPortBox(text); }
    // The connection's worker is moving it on (tests, diagnostics).
    bool singlePortWatching() const { return singlePort_->watching(); }
    // The host options dialog opens: a monitor run is stopped while it is
    // open; true when it should be started again on close.
    bool hostOptionsOpened();
    // The host options dialog's test mail: its result comes as TestMailDone.
    // A session under way is cancelled first.
    void startTestMail(AlertMail mail) { testMail_->start(std::move(mail)); }
    // Nothing of the mail under way is handed over; its session closes at
    // once. Returns without waiting for it.
    void cancelTestMail() { testMail_->cancel(); }

    // The single-host ping on the caller's thread, for a terminal: `count`
    // echoes (0: until stopped), no pause after the last.
    void pingHere(const std::string& host, long count, std::stop_token stop);

    // The front end is closing: every job is asked to stop. Then shutdown() stops and joins them; nothing of
    // theirs reaches the outlet afterwards.
    void requestClose();
    void shutdown();

    // Applies the stop rules of `action` (see stop_rules.h).
    void applyStops(Action action);

private:
    // Cancel: the run moves on, the probes in flight are dropped.
    void endAllPortScan(bool animation);
    // Stop: no new probes; those in flight show their rows.
    void letAllPortScanFinish();
    // The rest of a command once its host text is resolved, on the front
    // end's thread.
    void finishPing(const PingStart& start);
    void finishAddHost(const std::string& text, HostTextFault fault);
    std::uint64_t finishAllPortScan(const AllPortScanRequest& request, const HostAddress& resolved);
    // The host box checked, and the addresses a connect tries in turn.
    struct ConnectTarget {
        HostAddress resolved;
        NameLookup addresses;
    };
    static ConnectTarget lookUpConnectTarget(const std::string& hostBox);
    bool finishSinglePortConnect(const ConnectTarget& target, const std::string& portBox);
    // Runs `lookUp` on the look-up worker (it may use only what it holds by
    // value, never the coordinator), then `finish` with its answer on the
    // front end's thread, unless `ticket` moved on meanwhile: the command
    // was stopped or pressed again. A null ticket always finishes.
    template <class LookUp, class Finish>
    void afterLookUp(const std::uint64_t* ticket, LookUp lookUp, Finish finish) {
        const std::uint64_t issued = ticket ? *ticket : 0;
        lookups_.run([lookUp = std::move(lookUp), finish = std::move(finish), ticket, issued]() -> std::function<void()> {
            return [finish, answer = lookUp(), ticket, issued] {
                if (!ticket || *ticket == issued) finish(answer);
            };
        });
    }
    // Tells the front end, on its own thread, why a command did nothing.
    void refuse(Job job, Epoch run, const std::string& message) { outlet_.post({job, run}, event::InputRefused{message}); }

    class MonitorReports;
    class ScanReports;
    class ServiceReports;

    std::stop_source closing_;
    RunGate monitorGate_;
    Runs runs_;
    Outlet outlet_;
    HostList hosts_;
    PingOptionBoard options_;
    SettingsStore* settings_;
    std::unique_ptr<MonitorReports> monitorReports_;
    std::unique_ptr<ScanReports> scanReports_;
    RunGate serviceGate_;
    std::unique_ptr<ServiceReports> serviceReports_;
    MonitorServices monitorServices_;
    std::unique_ptr<MonitorControl> monitor_;
    std::unique_ptr<AllPortScan> scan_;
    std::unique_ptr<ServiceScanRunner> service_;
    Clock& clock_;
    std::unique_ptr<SinglePortJob> singlePort_;
    std::unique_ptr<TestMailJob> testMail_;
    // Moved on by every stop of its job, so a command still waiting for its
    // look-up knows it was stopped. Front end's thread only.
    std::uint64_t pingTicket_ = 0, scanTicket_ = 0, connectTicket_ = 0;
    LookupWorker lookups_{outlet_}; // last: it goes first, before what its steps use
};

} // namespace corvane
