#pragma once
// How the endpoint sheets write addresses, ports and TCP states.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "endpoint_address.h"

namespace corvane {

struct KnownPort {
    unsigned short port;
    const char* name; // at most 23 characters; "FTP ", "DNS " and "NTP " keep their blank
};

// The 29 well-known ports the sheets name instead of a number, searched in order.
std::span<const KnownPort> KnownPorts();

// Each octet right-aligned in three characters, first octet first, joined
// by ".": always 15 characters ("127.  0.  0.  1"). `address` is in network
// order, as the kernel keeps it.
std::string FormatAddress(std::uint32_t address);

// An address of either family: IPv4, and an IPv4-mapped IPv6 address
// (::ffff:a.b.c.d), as above; IPv6 in its canonical text (RFC 5952, as
// inet_ntop writes it), a link-local one with its zone, the interface's name
// ("fe80::1%eth0"), or its number when the interface is gone.
std::string FormatAddress(const EndpointAddress& address);

// How a header click orders an address cell written by FormatAddress: IPv4
// before IPv6, each by value, a link-local one then by zone; texts compared
// as they are. The empty text for a cell that is no address (a message row).
std::string AddressSortKey(std::string_view shown);

// The port in the low 16 bits of `port` (network order): its KnownPorts name,
// else the number right-aligned in four characters.
std::string PortText(std::uint32_t port);

// The sheet's name of a TCP state numbered 1 to 12 ("closed" ... "delete_tcb");
// the empty text for any other number.
std::string TcpStateName(std::uint32_t state);

} // namespace corvane
