#pragma once
// Inside a network namespace a test made (see netns.h): a link holding
// 10.201.0.1/24 and fd00:201::1/64 whose far end never answers address
// resolution (ARP, neighbour discovery), so the kernel reports every other
// address of those networks unreachable once resolution gives up, as on a
// LAN where no such host exists. Needs iproute2's `ip`.
namespace corvane::test {

inline constexpr const char* kUnansweredNet = "10.201.0";       // its first three octets
inline constexpr const char* kUnansweredAddress = "10.201.0.2"; // one absent host
inline constexpr const char* kUnansweredAddress6 = "fd00:201::2"; // one absent IPv6 host

// Resolution gives up after one request and `giveUpMs`. False when the
// link could not be made.
bool addUnansweredLink(int giveUpMs);

} // namespace corvane::test
