#pragma once
// Does a TCP port accept connections? Opens a connection and closes it at
// once, sending nothing.
#include <chrono>
#include <stop_token>
#include <string>

#include "probes/nonblocking_connect.h" // connectTcp, which the probe is built on

namespace corvane {

// How long a connect may take before it counts as failed: the original
// platform's own limit, which Linux would stretch to about two minutes.
inline constexpr std::chrono::milliseconds kConnectTimeout{21000};

enum ProbeCode : int {
    kProbeOpen = 1,         // connection established
    kProbeFailed = -1,      // refused, unreachable or timed out
    kProbeBadAddress = -2,  // not an IPv4 or IPv6 address; nothing sent
    kProbeNoSocket = -3,    // no socket could be created
};

// Why the last probe of this process that could not open a socket (-3)
// could not: its errno, 0 when none failed so. The scans report -3 port by
// port; this lets a front end say why once.
void noteNoSocket(int error);
int lastNoSocketError();
// The operator's line for `count` probes that could not be made, with
// `detail` (such as " (3 TCP, 0 UDP)") after the count and the reason
// from lastNoSocketError: "3 of the probes could not be made: no socket
// could be opened (Too many open files)".
std::string probesNotMadeMessage(int count, const std::string& detail = {});

// Probes `port` on `address` (trimmed): dotted IPv4 or an IPv6 literal. A port above
// 65535 is no port: -1 without a connection (its low 16 bits would name
// another port). A stop request abandons the attempt at once (-1).
int probeTcpPort(unsigned int port, const std::string& address, std::stop_token stop = {},
                 std::chrono::milliseconds timeout = kConnectTimeout);

} // namespace corvane
