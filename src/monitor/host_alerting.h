#pragma once
// MarkHostStatus and ProcessAlert: after every monitor check, the host's
// icons and its failure count. The check decides the host's state: "down"
// when its failure count reaches the threshold, "up" when it answers again
// after a down notice reached somebody. The notice goes to the delivery
// worker, which sends it through the host's channels (the two mail
// configurations, a webhook, a program, the desktop notification) while
// the checks go on; whatever is not delivered is
// reported with its reason ("@" line in the log, a line in the "Time out"
// list). The host's choices (alert_choices.h) say whether "up" is sent and
// how soon "down" may be repeated.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

#include "monitor/alert_notice.h"
#include "monitor/alert_pacing.h"
#include "monitor/delivery_worker.h"
#include "monitor/failure_tally.h"
#include "monitor/monitor_services.h"

namespace corvane {

// The longest one mail session may take, whatever the server does
// (each reply has its own 60 s besides).
inline constexpr std::chrono::seconds kMailDeadline{120};

class HostAlerting {
public:
    explicit HostAlerting(const MonitorServices& services);

    // Alerting first, then icon 0 (succeeded) or 1 on every entry whose
    // text matches, except mode nodes and disabled entries. Throws
    // std::invalid_argument for a threshold that is not a number, before
    // any icon changes; CheckAbandoned when a stop arrived meanwhile.
    // `reason` says why a check failed ("ping timeout").
    void markHostStatus(Epoch epoch, std::stop_token stop, const std::string& host, bool succeeded,
                        const std::string& reason = {});

    // Counts or resets the host's failures and issues the notices.
    void processAlert(Epoch epoch, std::stop_token stop, const std::string& host, bool succeeded,
                      const std::string& reason = {});

    FailureTally& tally() { return tally_; }
    AlertPacing& pacing() { return pacing_; }

    // The run changed (Stop, Stop all): notices of ended runs are dropped,
    // and one in flight is cut off without a report.
    void dropStaleDeliveries() { worker_.dropStale(); }
    // Waits until every issued notice has been handled; true when done.
    bool waitDelivered(std::chrono::milliseconds limit, std::stop_token stop = {}) {
        return worker_.waitIdle(limit, stop);
    }

private:
    enum class Outcome { Sent, Reported, Ended, Stopped }; // Ended: later configurations are not tried

    int threshold(const std::string& host);
    // The host's parent when its last check failed; nullopt otherwise.
    std::optional<std::string> parentDown(const std::string& host);
    // Keeps the host's down notice until its parent answers again; says
    // so once per outage when the host has a channel to tell.
    void hold(Epoch epoch, const std::string& host, const std::string& parent, const std::string& reason);
    // `parent` answers again: the hosts it held that are still down get
    // their notice now; those that answered meanwhile get none.
    void releaseHeld(Epoch epoch, const std::string& parent);
    // Whether the least time between down notices holds the next one back.
    bool heldBack(const std::string& host);
    void issue(AlertNotice notice);
    // On the delivery worker: every channel of the host, each under its deadline.
    void deliver(const AlertNotice& notice, std::stop_token stop);
    Outcome sendMail(const AlertNotice& notice, int n, std::stop_token stop);
    void trace(const AlertNotice& notice, const std::string& channel, const std::string& reason);

    MonitorServices s_;
    FailureTally tally_;
    AlertPacing pacing_;
    std::atomic<bool> warnedNoBus_{false};
    struct Held {
        std::string parent, reason;
    };
    std::mutex parentsMutex_;               // the two maps below
    std::map<std::string, bool> answered_;  // each host's last check
    std::map<std::string, Held> held_;      // hosts whose down notice waits for their parent
    DeliveryWorker worker_; // last: its thread uses everything above
};

} // namespace corvane
