#pragma once
// How the endpoint sheets write addresses, ports and TCP states.
#include <cstdint>
#include <span>
#include <string>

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

// The port in the low 16 bits of `port` (network order): its KnownPorts name,
// else the number right-aligned in four characters.
std::string PortText(std::uint32_t port);

// The sheet's name of a TCP state numbered 1 to 12 ("closed" ... "delete_tcb");
// the empty text for any other number.
std::string TcpStateName(std::uint32_t state);

} // namespace corvane
