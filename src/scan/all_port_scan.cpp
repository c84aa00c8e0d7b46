#include "all_port_scan.h"

#include <optional>

#include "probes/address.h"

namespace corvane {

std::uint64_t AllPortScan::start(const AllPortScanRequest& request, HostTextFault* fault) {
    if (tcp_.running() || udp_.running()) cancel();
    return startResolved(request, resolveHost(request.hostText), fault);
}

std::uint64_t AllPortScan::startResolved(const AllPortScanRequest& request, const HostAddress& resolved,
                                         HostTextFault* fault) {
    if (tcp_.running() || udp_.running()) cancel();
    if (fault) *fault = resolved.fault;
    // A name with a "/" tail resolves to an address with that tail, which
    // no probe can use: every port would come back closed, unprobed.
    const std::optional<NetAddress> target = resolved.ok() ? NetAddress::parse(trimBlanks(resolved.text)) : std::nullopt;
    if (!target) {
        if (fault && resolved.ok()) *fault = HostTextFault::Unresolved;
        return 0;
    }
    const std::string& address = resolved.text;
    const std::uint64_t run = run_.fetch_add(1) + 1;
    started_ = true;
    sink_.scanStarted(run, request.tcp, request.udp, *target);
    if (request.tcp) tcp_.start(address, request.tcpOptions, sink_, run);
    if (request.udp) udp_.start(address, request.udpOptions, sink_, run);
    return run;
}

void AllPortScan::finish() {
    tcp_.finish();
    udp_.finish();
}

void AllPortScan::cancel() {
    run_.fetch_add(1); // whatever the old run still has queued is stale from here on
    tcp_.stop();
    udp_.stop();
}

} // namespace corvane
