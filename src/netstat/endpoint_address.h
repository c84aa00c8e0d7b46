#pragma once
// One end of a socket as the kernel reports it: an IPv4 or an IPv6
// address, bytes in network order, and the interface of the socket, which
// gives a link-local address its zone.
#include <array>
#include <cstdint>
#include <cstring>

#include "probes/net_address.h" // AddressFamily

namespace corvane {

struct EndpointAddress {
    AddressFamily family = AddressFamily::IPv4;
    std::array<std::uint8_t, 16> bytes{}; // IPv4: the first four
    std::uint32_t interfaceIndex = 0;     // 0: none known

    EndpointAddress() = default;
    // An IPv4 address in network order, as the kernel keeps it (first octet
    // in the lowest-addressed byte). Not explicit: IPv4 rows read as before.
    EndpointAddress(std::uint32_t ipv4) { std::memcpy(bytes.data(), &ipv4, 4); }

    static EndpointAddress ipv6(const void* sixteenBytes, std::uint32_t interfaceIndex = 0) {
        EndpointAddress a;
        a.family = AddressFamily::IPv6;
        std::memcpy(a.bytes.data(), sixteenBytes, 16);
        a.interfaceIndex = interfaceIndex;
        return a;
    }

    int size() const { return family == AddressFamily::IPv4 ? 4 : 16; }

    bool isUnspecified() const {
        for (int i = 0; i < size(); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }

    // fe80::/10: meaningful only together with its interface.
    bool isLinkLocal() const { return family == AddressFamily::IPv6 && bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80; }

    // ::ffff:a.b.c.d, an IPv4 peer of a dual-stack socket.
    bool isIPv4Mapped() const {
        if (family != AddressFamily::IPv6) return false;
        for (int i = 0; i < 10; ++i)
            if (bytes[i] != 0) return false;
        return bytes[10] == 0xff && bytes[11] == 0xff;
    }

    // The address as the tables show it: an IPv4-mapped one as IPv4.
    EndpointAddress unmapped() const {
        if (!isIPv4Mapped()) return *this;
        EndpointAddress a;
        std::memcpy(a.bytes.data(), bytes.data() + 12, 4);
        return a;
    }

    friend bool operator==(const EndpointAddress&, const EndpointAddress&) = default;
    friend auto operator<=>(const EndpointAddress&, const EndpointAddress&) = default;
};

} // namespace corvane
