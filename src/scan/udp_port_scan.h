#pragma once
// The UDP all-port scan: an empty datagram to every port, many in flight at
// once on one thread (see udp_probe_window.h), and a port counts as open
// when anything comes back within the reply wait of a send to it. A closed
// port's refusal (the kernel's ICMP answer) ends its wait at once; a silent
// one is tried twice. Results are reported in port order.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "scan/port_scan_sink.h"
#include "scan/udp_probe_window.h"

namespace corvane {

// One probe: 1 a datagram came back (of any length, from any sender);
// -1 the send failed, the port refused or nothing came in time (or the stop
// came first); -2 `address` (trimmed) is no address (dotted IPv4 or an IPv6 literal); -3 no socket.
int ProbeUdpPort(int port, const std::string& address, std::stop_token stop = {},
                 std::chrono::milliseconds wait = kUdpReplyWait);

// The window's rules (reply wait, tries, ports in flight) and the ports.
struct UdpScanOptions : UdpWindowOptions {
    int firstPort = 0;
    int lastPort = 65535;
    // When not empty, the ports to scan instead of firstPort..lastPort
    // (ascending, repeats and ports outside 0..65535 dropped).
    std::vector<int> ports;
};

class UdpPortScan {
public:
    UdpPortScan();
    ~UdpPortScan(); // stops and joins
    UdpPortScan(const UdpPortScan&) = delete;
    UdpPortScan& operator=(const UdpPortScan&) = delete;

    // Starts the scan of `address` (dotted IPv4 or an IPv6 literal); a scan
    // still running is stopped first. A text that is no address gets result -2 for
    // every port, without a probe, and the run ends as usual. The sink must
    // outlive the scan. Always true: a run has started.
    bool start(const std::string& address, UdpScanOptions options, UdpScanSink& sink, std::uint64_t run = 0);
    // Abandons the probes in flight and returns once the thread has ended;
    // the last report is udpFinished(run, true).
    void stop();
    // Probes no further port and returns at once. The probes in flight wait
    // their usual reply windows (a silent one its second try) and are
    // reported in port order; then the run ends with
    // udpFinished(run, true). wait() joins it. From the thread that starts
    // and stops the scan.
    void finish();
    void wait();
    bool running() const;

private:
    std::shared_ptr<std::atomic<bool>> finished_;
    std::shared_ptr<std::atomic<bool>> finishing_;
    std::jthread thread_;
};

} // namespace corvane
