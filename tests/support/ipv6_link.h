#pragma once
// Inside a network namespace a test made (see netns.h): IPv6 addresses on
// a veth pair, and the ICMP datagram socket opened to every group.
#include <string>

namespace corvane::test {

// A veth pair cv6a / cv6b, both up, cv6a holding fd00:202::1/64 and the
// link-local fe80::202:1/64, cv6b holding fd00:202::2/64; no duplicate
// detection, so the addresses answer at once. False when it could not be made.
inline constexpr const char* kLinkAddress6 = "fd00:202::1";
inline constexpr const char* kPeerAddress6 = "fd00:202::2";
inline constexpr const char* kLinkLocal6 = "fe80::202:1";
inline constexpr const char* kLinkName6 = "cv6a";
bool addIpv6Link();

// net.ipv4.ping_group_range (which governs both families) opened to every
// group of this namespace, so the echo uses a datagram socket.
bool openPingGroupRange();

} // namespace corvane::test
