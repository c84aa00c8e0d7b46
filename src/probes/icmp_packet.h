#pragma once
// The bytes of an echo request and the reading of an echo reply, for ICMP
// (IPv4) and ICMPv6. Both share one layout: type, code, checksum,
// identifier, sequence number, data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "net_address.h"

namespace corvane {

// An echo request of `family` carrying `payload`. The IPv4 checksum is
// filled in; the kernel fills the ICMPv6 one (it covers the IPv6 header).
std::vector<std::uint8_t> echoRequest(AddressFamily family, std::uint16_t ident, std::uint16_t sequence,
                                      const char* payload, std::size_t payloadLength);

struct EchoReply {
    std::uint16_t ident = 0;
    const std::uint8_t* data = nullptr; // the echoed data
    std::size_t dataLength = 0;
    int ipv4Ttl = -1; // from the IP header a raw IPv4 socket hands over; -1 otherwise
};

// The echo reply with this sequence number in what a socket of `family`
// received, or nullopt for any other packet. `withIpHeader`: a raw IPv4
// socket, which hands over the IP header too (an IPv6 one never does).
std::optional<EchoReply> readEchoReply(AddressFamily family, bool withIpHeader, const std::uint8_t* packet,
                                       std::size_t length, std::uint16_t sequence);

// The type of an echo request of `family`: what the error queue's copy of
// a request starts with.
std::uint8_t echoRequestType(AddressFamily family);

} // namespace corvane
