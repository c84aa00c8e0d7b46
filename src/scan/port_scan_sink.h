#pragma once
// What the all-port scans report, and to whom. The engines call a sink from
// their own threads; the coordinator's sink posts each report, with its run
// number, as an event on the coordinator's outlet, from which both front
// ends take them (the outlet leaves out those of an old run). A call must
// never wait for a front end.
#include <cstdint>
#include <vector>

#include "probes/net_address.h"

namespace corvane {

// One probed port and its result code: 1 open; -1 refused, unanswered or
// failed; -2 not an address; -3 no socket could be opened.
// `silent` marks a -1 of the TCP scan whose attempts all went unanswered
// (a firewall that drops, "filtered") rather than refused.
struct PortResult {
    int port;
    int code;
    bool silent = false;
    bool operator==(const PortResult&) const = default;
};

// Reports of the TCP scan. Calls never overlap, and each carries the run
// number given to the scan's start.
class TcpScanSink {
public:
    virtual ~TcpScanSink() = default;
    // Results in the order their probes finished, a batch at a time.
    virtual void tcpResults(std::uint64_t run, const std::vector<PortResult>& batch) = 0;
    // The last port has been handed out; probes may still be in flight.
    virtual void tcpLastPortHandedOut(std::uint64_t run) = 0;
    // Every probe of the run has ended, the scan complete or stopped.
    virtual void tcpFinished(std::uint64_t run, bool stopped) = 0;
};

// Reports of the UDP scan, one port at a time in port order.
class UdpScanSink {
public:
    virtual ~UdpScanSink() = default;
    virtual void udpResult(std::uint64_t run, PortResult result) = 0;
    // The last port has been probed and reported.
    virtual void udpCompleted(std::uint64_t run) = 0;
    // The scan's thread is done, complete or stopped.
    virtual void udpFinished(std::uint64_t run, bool stopped) = 0;
};

class PortScanSink : public TcpScanSink, public UdpScanSink {
public:
    // A run begins, with these scans of `target`; before any of its other reports.
    virtual void scanStarted(std::uint64_t run, bool tcp, bool udp, const NetAddress& target) {}
};

} // namespace corvane
