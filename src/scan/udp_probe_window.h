#pragma once
// Many UDP probes in flight at once, on one thread: each port in flight has
// a socket of its own, so whatever comes back to that socket, from any
// sender, is the port's answer. A port is open exactly when a datagram
// comes back within the reply wait of a send to it; a refusal (the kernel's
// report of an ICMP or ICMPv6 unreachable naming that port) ends its wait at once. A
// port that stays silent past the round-trip time-out is sent a second
// datagram; it counts as not open once the reply wait after its last send
// has passed. Results go out in port order, whatever order they end in.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "probes/net_address.h"
#include "scan/port_scan_sink.h"

namespace corvane {

// How long a port's answer may take after a send to it.
inline constexpr std::chrono::milliseconds kUdpReplyWait{1000};

// Silent ports cost a reply wait each; this many at once make a host that
// drops every datagram a matter of minutes (65,536 ports x 2 s / 1,024 is
// about two minutes) while a burst stays small: 1,024 empty datagrams are
// some 60 KB on the wire.
inline constexpr int kMaxUdpProbesInFlight = 1024;

struct UdpWindowOptions {
    std::chrono::milliseconds replyWait = kUdpReplyWait;
    int tries = 2;                        // datagrams per silent port
    int maxInFlight = kMaxUdpProbesInFlight;
};

// Gets every port's result, in the order of the ports.
using UdpReport = std::function<void(PortResult)>;

// Probes `ports` of `address` (either family; an IPv4 one in network order). Hands out no new port once
// `finishing` is set; the ports in flight still end and are reported. A
// stop abandons them unreported. True when every port was reported. A port
// for which no socket can be opened, with none other in flight, is -3.
bool probeUdpPorts(const NetAddress& address, const std::vector<int>& ports, const UdpWindowOptions& options,
                   const UdpReport& report, std::stop_token stop = {}, const std::atomic<bool>* finishing = nullptr);
bool probeUdpPorts(std::uint32_t address, const std::vector<int>& ports, const UdpWindowOptions& options,
                   const UdpReport& report, std::stop_token stop = {}, const std::atomic<bool>* finishing = nullptr);

} // namespace corvane
