#include "net_address.h"

#include <arpa/inet.h>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/whole_number.h"

namespace corvane {

namespace {

constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// An interface name or index; 0 when neither names an interface here.
std::uint32_t zoneIndex(const std::string& zone) {
    if (zone.empty()) return 0;
    if (const unsigned index = ::if_nametoindex(zone.c_str())) return index;
    if (const auto number = parseWhole(zone, {.leadingBlanks = false, .trailingBlanks = false, .sign = false, .maxDigits = 10}); number && *number > 0 && *number <= 0xffffffffLL) {
        const auto index = static_cast<std::uint32_t>(*number);
        char name[IF_NAMESIZE] = {};
        if (::if_indextoname(index, name)) return index;
    }
    return 0;
}

} // namespace

std::optional<NetAddress> NetAddress::parse(std::string_view text) {
    std::string body(text);
    if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
    if (body.empty()) return std::nullopt;

    if (body.find(':') == std::string::npos) {
        in_addr v4{};
        if (::inet_aton(body.c_str(), &v4) == 0) return std::nullopt;
        return ipv4(v4.s_addr);
    }
    NetAddress a;
    a.family = AddressFamily::IPv6;
    const size_t percent = body.find('%');
    if (percent != std::string::npos) {
        a.zone = body.substr(percent + 1);
        body.resize(percent);
        if (a.zone.empty()) return std::nullopt;
        a.scope = zoneIndex(a.zone);
        if (a.scope == 0) return std::nullopt; // no such interface here
        // A number names the interface by its index; the text shows its name.
        char name[IF_NAMESIZE] = {};
        if (::if_indextoname(a.scope, name)) a.zone = name;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, body.c_str(), &v6) != 1) return std::nullopt;
    std::memcpy(a.bytes.data(), &v6, 16);
    return a;
}

NetAddress NetAddress::ipv4(std::uint32_t networkOrder) {
    NetAddress a;
    std::memcpy(a.bytes.data(), &networkOrder, 4);
    return a;
}

NetAddress NetAddress::fromSockaddr(const sockaddr* address) {
    if (address && address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        NetAddress a;
        a.family = AddressFamily::IPv6;
        std::memcpy(a.bytes.data(), &in6->sin6_addr, 16);
        a.scope = in6->sin6_scope_id;
        char name[IF_NAMESIZE] = {};
        if (a.scope && ::if_indextoname(a.scope, name)) a.zone = name;
        else if (a.scope) a.zone = std::to_string(a.scope);
        return a;
    }
    if (address && address->sa_family == AF_INET)
        return ipv4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return {};
}

bool NetAddress::isMappedIPv4() const {
    return family == AddressFamily::IPv6 && std::memcmp(bytes.data(), kMappedPrefix, 12) == 0;
}

std::uint32_t NetAddress::ipv4NetworkOrder() const {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + (isMappedIPv4() ? 12 : 0), 4);
    return v;
}

std::string NetAddress::text() const {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (probeFamily() == AddressFamily::IPv4) {
        const std::uint32_t v = ipv4NetworkOrder();
        ::inet_ntop(AF_INET, &v, buffer, sizeof buffer);
        return buffer;
    }
    // glibc writes RFC 5952's form: lower case, the longest run of two or
    // more zero groups as "::", the first of equal runs.
    ::inet_ntop(AF_INET6, bytes.data(), buffer, sizeof buffer);
    std::string out = buffer;
    if (!zone.empty()) out += "%" + zone;
    return out;
}

std::string NetAddress::textWithPort(std::uint16_t port) const {
    if (probeFamily() == AddressFamily::IPv6) return "[" + text() + "]:" + std::to_string(port);
    return text() + ":" + std::to_string(port);
}

sockaddr_storage NetAddress::toSockaddr(std::uint16_t port, socklen_t& length) const {
    sockaddr_storage storage{};
    if (probeFamily() == AddressFamily::IPv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        std::memcpy(&in6->sin6_addr, bytes.data(), 16);
        in6->sin6_scope_id = scope;
        length = sizeof(sockaddr_in6);
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = ipv4NetworkOrder();
        length = sizeof(sockaddr_in);
    }
    return storage;
}

bool NetAddress::operator==(const NetAddress& other) const {
    if (probeFamily() != other.probeFamily()) return false;
    if (probeFamily() == AddressFamily::IPv4) return ipv4NetworkOrder() == other.ipv4NetworkOrder();
    return bytes == other.bytes && scope == other.scope;
}

const char* familyName(AddressFamily family) { return family == AddressFamily::IPv6 ? "ipv6" : "ipv4"; }

} // namespace corvane
