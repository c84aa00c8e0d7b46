#pragma once
// What the kernel reports back about an echo request that could not be
// delivered: a destination-unreachable or time-exceeded message from a
// router, or this machine's own report when the neighbour never answered
// address resolution (ARP, or neighbour discovery for IPv6). Read from the
// socket's error queue (IP_RECVERR, IPV6_RECVERR).
#include <cstdint>
#include <optional>

#include "net_address.h"

namespace corvane {

// Asks the kernel to queue such reports on the ICMP socket `fd` of `family`.
void enableErrorReports(int fd, AddressFamily family = AddressFamily::IPv4);

// Empties the error queue of `fd`; true when one of its reports concerns
// the echo request with this sequence number (and, for a raw socket, this
// identifier: a raw socket also hears about other programs' requests).
bool echoErrorReported(int fd, std::uint16_t sequence, std::optional<std::uint16_t> ident,
                       AddressFamily family = AddressFamily::IPv4);

} // namespace corvane
