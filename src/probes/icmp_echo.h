#pragma once
// One ICMP echo request and its answer, reported as the texts the result
// lists and the activity log show.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace corvane {

// Raised when no ICMP socket can be opened: "Create ICMP Failed".
class IcmpError : public std::runtime_error {
public:
    IcmpError() : std::runtime_error("Create ICMP Failed") {}
};

inline const std::string kNoResponse = "No Response";
inline const std::string kInvalidIpAddress = "Invalid IP Address";
inline constexpr const char kEchoPayload[] = "Ping Digital Data"; // 17 bytes, sent without the zero

enum class EchoOutcome { Reply, NoResponse, InvalidAddress, NotAccepted, Stopped };

// Sends one echo to the address `host` (dotted IPv4, or an IPv6 literal,
// bracketed or not, with its zone) with TTL (hop limit) 255 and waits up to
// `timeoutMs` (16-bit, as the platform service takes it). For an accepted
// reply: status = host, size = echoed data length, rtt = "<ms>ms",
// ttl = the reply's TTL (for IPv6 its hop limit). No reply: status = "No Response". Not an address:
// status = "Invalid IP Address". Otherwise the outputs keep their values.
// A stop request abandons the wait at once and changes nothing.
// `rttMicros`, when given, receives an accepted reply's round trip in
// microseconds (the text keeps whole milliseconds, as the lists show it).
EchoOutcome icmpPing(const std::string& host, unsigned short timeoutMs, std::string& status,
                     std::string& size, std::string& rtt, std::string& ttl,
                     std::stop_token stop = {}, std::int64_t* rttMicros = nullptr);

} // namespace corvane
