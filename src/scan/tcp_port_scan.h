#pragma once
// The TCP all-port scan: a connect to every port of one host, as many
// attempts in flight as the path allows (connect_window.h), ports handed
// out in ascending order.
// Non-blocking sockets on epoll, one event loop per core sharing one port
// counter and one cap, so the kernel's own connect work is spread over the
// cores instead of hundreds of threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "probes/tcp_probe.h"
#include "scan/connect_timeout.h"
#include "scan/port_scan_sink.h"

namespace corvane {

struct TcpScanOptions {
    int firstPort = 0;
    int lastPort = 65535;
    // When not empty, the ports to scan instead of firstPort..lastPort
    // (taken in ascending order, repeats and ports outside 0..65535 dropped).
    std::vector<int> ports;
    int maxInFlight = 0; // 0: the window follows the path; else a fixed cap
    unsigned loops = 0; // event loops; 0 for one per core
    // kAdaptiveTimeout, or a fixed time-out (see connect_timeout.h).
    std::chrono::milliseconds connectTimeout = kAdaptiveTimeout;
    // Asked before each port is handed out; false passes the port over
    // without a probe (the operator unchecked "Tcp Port"). Must be safe to
    // call from the scan's threads. Empty: every port is probed.
    std::function<bool()> probeEnabled;
};

class TcpPortScan {
public:
    TcpPortScan();
    ~TcpPortScan(); // stops and joins
    TcpPortScan(const TcpPortScan&) = delete;
    TcpPortScan& operator=(const TcpPortScan&) = delete;

    // Starts a scan of `address` (blanks trimmed): dotted IPv4 or an IPv6
    // literal (NetAddress::parse); a scan still running is stopped first. A
    // text that is no address gets result -2 for every port, without a
    // probe, and the run ends as usual. Reports go to `sink` tagged with `run`; the sink must outlive
    // the scan. Always true: a run has started.
    bool start(const std::string& address, TcpScanOptions options, TcpScanSink& sink, std::uint64_t run = 0);
    // Abandons the attempts in flight unreported and returns once every
    // loop has ended and every socket is closed. The last report of the run
    // is tcpFinished(run, true); nothing follows the return.
    void stop();
    // Hands out no more ports and returns at once. The attempts in flight
    // end as usual (a silent port still gets its second try) and are
    // reported; then the run ends with tcpFinished(run, true). wait()
    // joins it. From the thread that starts and stops the scan.
    void finish();
    // Waits until the scan has ended by itself (or finished).
    void wait();
    bool running() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::vector<std::jthread> loops_;
};

} // namespace corvane
