#pragma once
// Whether an address is one of this machine's own. Scans of this machine
// must tell their own probes, which can land on each other, from answers.
#include <cstdint>

#include "probes/net_address.h"

namespace corvane {

// True for 127/8 and for any address (network order) the kernel picks as
// the source of a datagram aimed at it.
bool isOwnAddress(std::uint32_t address);
// The same for either family: ::1, and any IPv6 address the kernel picks
// as the source of a datagram aimed at it; a mapped address as its IPv4 one.
bool isOwnAddress(const NetAddress& address);

} // namespace corvane
