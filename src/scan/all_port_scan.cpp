#include "all_port_scan.h"

#include "platform/prompter.h"
#include "probes/address.h"

namespace corvane {

std::uint64_t AllPortScan::start(const AllPortScanRequest& request, Prompter& prompter) {
    if (tcp_.running() || udp_.running()) CancelPortScan();
    const std::string address = resolveAddress(request.hostText, prompter);
    // A name with a "/" tail resolves to an address with that tail, which
    // no probe can use: every port would come back closed, unprobed.
    unsigned int dotted = 0;
    if (address == kAddressError || !parseDotted(trimBlanks(address), dotted)) {
        prompter.showMessage("Input error!");
        return 0;
    }
    const std::uint64_t run = run_.fetch_add(1) + 1;
    started_ = true;
    sink_.scanStarted(run, request.tcp, request.udp);
    if (request.tcp) tcp_.start(address, request.tcpOptions, sink_, run);
    if (request.udp) udp_.start(address, request.udpOptions, sink_, run);
    return run;
}

void AllPortScan::CancelPortScan() {
    run_.fetch_add(1); // whatever the old run still has queued is stale from here on
    tcp_.stop();
    udp_.stop();
}

} // namespace corvane
