#pragma once
// IPv6 hosts inside a network namespace a test made (see netns.h), on
// unique-local addresses (fd00::/8), and the ICMP datagram socket opened to
// every group. Needs iproute2's `ip`.
#include <string>
#include <vector>

namespace corvane::test {

// A veth pair `<name>a` / `<name>b`, both up, with `addresses` ("fd00:..::1",
// each taken as a /64) on the `a` end, usable at once (no duplicate
// address detection). Addresses on a link of this machine answer as its own.
bool addIPv6Link(const std::string& name, const std::vector<std::string>& addresses);

// A veth pair cv6a / cv6b, both up, cv6a holding fd00:202::1/64 and the
// link-local fe80::202:1/64, cv6b holding fd00:202::2/64; no duplicate
// detection, so the addresses answer at once. False when it could not be made.
inline constexpr const char* kLinkAddress6 = "fd00:202::1";
inline constexpr const char* kPeerAddress6 = "fd00:202::2";
inline constexpr const char* kLinkLocal6 = "fe80::202:1";
inline constexpr const char* kLinkName6 = "cv6a";
bool addIpv6Link();

// A link holding fd00:201::1/64 whose far end never answers neighbour
// discovery, so the kernel reports every other address of fd00:201::/64
// unreachable once discovery gives up (one solicitation, `giveUpMs`), as on
// a LAN where no such host exists.
// (The IPv4 unanswered link holds fd00:201::1/64 as well: unanswered_link.h.)
inline constexpr const char* kUnansweredNet6 = "fd00:201::"; // the range's first groups
bool addUnansweredLink6(int giveUpMs);

// net.ipv4.ping_group_range (which governs both families) opened to every
// group of this namespace, so the echo uses a datagram socket.
bool openPingGroupRange();

} // namespace corvane::test
