#pragma once
// MarkHostStatus and ProcessAlert: after every monitor check, the host's
// icons and its failure count; at the threshold, the alert mails of the
// host's alert configurations.
#include <stop_token>
#include <string>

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

private:
    int threshold(const std::string& host);
    // Sends with configuration `n`; false when an error was reported (the
    // configurations not yet tried are not tried).
    bool sendAlert(Epoch epoch, std::stop_token stop, const std::string& host, int n);

    MonitorServices s_;
    FailureTally tally_;
};

} // namespace corvane
