#pragma once
// The all-port scans under one Start and one Stop: the TCP scan and the
// UDP scan of the same host, side by side. Start, finish and cancel are
// called from one thread (the coordinator's caller); the reports come from
// the scans' threads through the sink, each tagged with the run it belongs
// to, so the outlet leaves out those of a run that is no longer current().
#include <atomic>
#include <cstdint>
#include <string>

#include "scan/port_scan_sink.h"
#include "scan/tcp_port_scan.h"
#include "probes/address.h"
#include "scan/udp_port_scan.h"

namespace corvane {


struct AllPortScanRequest {
    std::string hostText; // the host box: a dotted address or a host name
    bool tcp = true;      // "Tcp Port"
    bool udp = true;      // "Udp Port"
    TcpScanOptions tcpOptions;
    UdpScanOptions udpOptions;
};

class AllPortScan {
public:
    explicit AllPortScan(PortScanSink& sink) : sink_(sink) {}
    ~AllPortScan() { cancel(); }
    AllPortScan(const AllPortScan&) = delete;
    AllPortScan& operator=(const AllPortScan&) = delete;

    // Cancels an earlier scan, then resolves the host text. When it does not
    // resolve to an address the probes can use (a name with a "/" tail
    // resolves to an address with that tail), returns 0 with nothing
    // started and `fault` saying why (the front end says "Input error!").
    // Otherwise starts the chosen scans (possibly none) and returns the new
    // run number.
    std::uint64_t start(const AllPortScanRequest& request, HostTextFault* fault = nullptr);
    // The same with the host text already resolved (on another thread);
    // cancels an earlier scan first too.
    std::uint64_t startResolved(const AllPortScanRequest& request, const HostAddress& resolved,
                                HostTextFault* fault = nullptr);

    // Stop: no scan starts another probe; the probes in flight end as usual
    // and are reported under the current run, then each scan reports its
    // end (stopped). Returns at once.
    void finish();

    // Stops both scans; returns once every probe has ended and every socket
    // is closed. Reports of the stopped run may still be queued in a view:
    // the run number moves on, so they are recognised as stale.
    void cancel();

    // The run whose reports a view should apply now.
    std::uint64_t current() const { return run_.load(); }
    bool tcpRunning() const { return tcp_.running(); }
    bool udpRunning() const { return udp_.running(); }
    // Set by every Start, never cleared: the close sequence looks at it.
    bool portScanStarted() const { return started_; }

private:
    PortScanSink& sink_;
    TcpPortScan tcp_;
    UdpPortScan udp_;
    std::atomic<std::uint64_t> run_{0};
    bool started_ = false;
};

} // namespace corvane
