#pragma once
// MarkHostStatus and ProcessAlert: after every monitor check, the host's
// icons and its failure count; at the threshold, the alert mails of the
// host's alert configurations. Every mail that does not go out is reported
// with its reason ("@" line in the log, a line in the "Time out" list).
// Two choices of the host, both off unless stored (alert_choices.h): a
// recovery mail when a host whose alert mail went out answers again, and
// a minimum time between two alert mails of the host.
#include <stop_token>
#include <string>

#include "monitor/alert_pacing.h"
#include "monitor/failure_tally.h"
#include "monitor/monitor_services.h"

namespace corvane {

class HostAlerting {
public:
    explicit HostAlerting(const MonitorServices& services) : s_(services) {}

    // Alerting first, then icon 0 (succeeded) or 1 on every entry whose
    // text matches, except mode nodes and disabled entries. Throws
    // std::invalid_argument for a threshold that is not a number, before
    // any icon changes; CheckAbandoned when a stop arrived meanwhile.
    void markHostStatus(Epoch epoch, std::stop_token stop, const std::string& host, bool succeeded);

    // Counts or resets the host's failures and sends the alert at the threshold.
    void processAlert(Epoch epoch, std::stop_token stop, const std::string& host, bool succeeded);

    FailureTally& tally() { return tally_; }
    AlertPacing& pacing() { return pacing_; }

private:
    enum class Kind { Alert, Recovery };
    enum class Outcome { Sent, Reported, Ended }; // Ended: later configurations are not tried

    int threshold(const std::string& host);
    // Whether the minimum interval of the host holds its next alert back.
    bool heldBack(const std::string& host);
    // One mail through each configuration that is on; true when one went out.
    bool sendRound(Epoch epoch, std::stop_token stop, const std::string& host, Kind kind);
    Outcome sendMail(Epoch epoch, std::stop_token stop, const std::string& host, int n, Kind kind);

    MonitorServices s_;
    FailureTally tally_;
    AlertPacing pacing_;
};

} // namespace corvane
