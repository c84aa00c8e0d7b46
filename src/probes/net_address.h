#pragma once
// One address of either family, as every probe and job uses it: the
// family, the address bytes and, for a link-local IPv6 address, the zone
// (the interface it is reached through). Printed in the canonical forms:
// dotted for IPv4, RFC 5952 for IPv6, and an IPv4-mapped IPv6 address as
// the IPv4 address it maps.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace corvane {

enum class AddressFamily { IPv4, IPv6 };

struct NetAddress {
    AddressFamily family = AddressFamily::IPv4;
    std::array<std::uint8_t, 16> bytes{}; // IPv4: the first four, network order
    std::uint32_t scope = 0;              // IPv6 interface index; 0 for none
    std::string zone;                     // the zone as given or named; empty for none

    // A dotted IPv4 address (what inet_aton takes, as host boxes always
    // did) or an IPv6 literal, optionally in brackets, optionally with
    // "%zone" (an interface name or index). Blanks around it are not taken.
    static std::optional<NetAddress> parse(std::string_view text);
    static NetAddress fromSockaddr(const sockaddr* address);
    static NetAddress ipv4(std::uint32_t networkOrder);

    bool isIPv6() const { return family == AddressFamily::IPv6; }
    // An IPv6 address that stands for an IPv4 one (::ffff:a.b.c.d).
    bool isMappedIPv4() const;
    // The IPv4 address of an IPv4 or mapped address, network order.
    std::uint32_t ipv4NetworkOrder() const;
    // The family probes use: a mapped address is probed as IPv4.
    AddressFamily probeFamily() const { return isMappedIPv4() ? AddressFamily::IPv4 : family; }
    int socketFamily() const { return probeFamily() == AddressFamily::IPv6 ? AF_INET6 : AF_INET; }

    // The canonical text; with "%zone" when there is a zone.
    std::string text() const;
    // The text with an IPv6 address in brackets, for "address:port".
    std::string textWithPort(std::uint16_t port) const;
    // A socket address of the probe family with `port`; `length` gets its size.
    sockaddr_storage toSockaddr(std::uint16_t port, socklen_t& length) const;

    bool operator==(const NetAddress& other) const;
};

// The family names the terminal's JSON output carries: "ipv4", "ipv6".
const char* familyName(AddressFamily family);

} // namespace corvane
