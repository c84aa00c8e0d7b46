#pragma once
// One check of a host as it ended, the one record of it: the Ping page
// shows it, the terminal prints it, the check history keeps it. The job
// that made the check publishes it once.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local_time.h"
#include "probes/net_address.h"

namespace corvane {

enum class CheckMode {
    Ping,        // one ICMP echo (the single-host ping, or a host without a mode node)
    Port,        // one TCP connect ("S:" mode)
    PingOrPort,  // echo, the port when the echo fails ("A:" mode)
};

struct CheckResult {
    enum Source { SingleHostPing, Monitor } source = Monitor;
    SystemTime when{};       // when the result was known, by the job's clock
    std::string host;        // the host text as the job checked it
    CheckMode kind = CheckMode::Ping;
    std::string mode;        // the mode text ("S:80", "A:25"); empty for an echo
    int port = 0;            // the port of a port or ping-or-port check, else 0
    bool succeeded = false;
    std::string rtt;         // "0ms"; empty for a port check or no reply
    std::string ttl;         // empty for a port check or no reply
    std::optional<std::int64_t> rttUs; // echo round trip, or the connect time of a port check, in microseconds
    std::optional<int> ttlValue;       // of an echo reply
    std::string logLine;     // the line the check wrote to ping.log
    std::optional<AddressFamily> family; // of the address checked; none when the text gave no address
};

// The family of an address text as the checks take it (dotted, or an IPv6
// literal); nullopt for any other text.
std::optional<AddressFamily> familyOfAddress(const std::string& address);

// The leading number of a round-trip text such as "12ms" or a TTL text;
// nullopt when there is none.
std::optional<int> leadingNumber(const std::string& text);

} // namespace corvane
