#pragma once
// The All Port Scan page's two scans under one Start and one Stop: the TCP
// scan and the UDP scan of the same host, side by side. Start and
// CancelPortScan are called from one thread (the window's UI thread); the
// reports come from the scans' threads through the sink, each tagged with
// the run it belongs to, so a view drops those of a run that is no longer
// current().
#include <atomic>
#include <cstdint>
#include <string>

#include "scan/port_scan_sink.h"
#include "scan/tcp_port_scan.h"
#include "scan/udp_port_scan.h"

namespace corvane {

class Prompter;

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
    ~AllPortScan() { CancelPortScan(); }
    AllPortScan(const AllPortScan&) = delete;
    AllPortScan& operator=(const AllPortScan&) = delete;

    // Cancels an earlier scan, then resolves the host text. When it does not
    // resolve to an address the probes can use (a name with a "/" tail
    // resolves to an address with that tail), shows "Input error!" and
    // returns 0 with nothing started.
    // Otherwise starts the chosen scans (possibly none) and returns the new
    // run number.
    std::uint64_t start(const AllPortScanRequest& request, Prompter& prompter);

    // Stops both scans; returns once every probe has ended and every socket
    // is closed. Reports of the stopped run may still be queued in a view:
    // the run number moves on, so they are recognised as stale.
    void CancelPortScan();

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
