#pragma once
// IPv6 hosts inside a network namespace a test made (see netns.h), on
// unique-local addresses (fd00::/8). Needs iproute2's `ip`.
#include <string>
#include <vector>

namespace corvane::test {

// A veth pair `<name>a` / `<name>b`, both up, with `addresses` ("fd00:..::1",
// each taken as a /64) on the `a` end, usable at once (no duplicate
// address detection). Addresses on a link of this machine answer as its own.
bool addIPv6Link(const std::string& name, const std::vector<std::string>& addresses);

// A link holding fd00:201::1/64 whose far end never answers neighbour
// discovery, so the kernel reports every other address of fd00:201::/64
// unreachable once discovery gives up (one solicitation, `giveUpMs`), as on
// a LAN where no such host exists.
inline constexpr const char* kUnansweredNet6 = "fd00:201::"; // the range's first groups
inline constexpr const char* kUnansweredAddress6 = "fd00:201::2"; // one absent host
bool addUnansweredLink6(int giveUpMs);

} // namespace corvane::test
