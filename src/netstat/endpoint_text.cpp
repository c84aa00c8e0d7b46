#include "endpoint_text.h"

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <net/if.h>

namespace corvane {

namespace {
constexpr std::array<KnownPort, 29> kKnownPorts{{
    {0, "LOOPBACK"}, {7, "ECHO"},    {9, "DISCRD"},   {13, "DAYTIM"},  {17, "QOTD"},
    {19, "CHARGEN"}, {20, "FTP "},   {21, "FTPC"},    {23, "TELNET"},  {25, "SMTP"},
    {37, "TIME"},    {43, "WHOIS"},  {53, "DNS "},    {67, "BOOTPS"},  {68, "BOOTPC"},
    {69, "TFTP"},    {70, "GOPHER"}, {79, "FING"},    {80, "HTTP"},    {88, "KERB"},
    {109, "POP2"},   {110, "POP3"},  {119, "NNTP"},   {123, "NTP "},   {135, "LOCSVC"},
    {137, "NBNAME"}, {138, "NBDGRAM"}, {139, "NBSESS"}, {161, "SNMP"},
}};

constexpr std::array<const char*, 12> kStateNames{
    "closed",    "listening", "syn_sent", "syn_rcvd", "established", "fin_wait1",
    "fin_wait2", "close_wait", "closing", "last_ack", "time_wait",   "delete_tcb",
};
} // namespace

std::span<const KnownPort> KnownPorts() { return kKnownPorts; }

std::string FormatAddress(std::uint32_t address) {
    const auto* b = reinterpret_cast<const unsigned char*>(&address);
    char text[32];
    std::snprintf(text, sizeof text, "%3d.%3d.%3d.%3d", b[0], b[1], b[2], b[3]);
    return text;
}

std::string FormatAddress(const EndpointAddress& address) {
    const EndpointAddress shown = address.unmapped();
    if (shown.family == AddressFamily::IPv4) {
        std::uint32_t ipv4;
        std::memcpy(&ipv4, shown.bytes.data(), 4);
        return FormatAddress(ipv4);
    }
    char text[INET6_ADDRSTRLEN + 1 + IF_NAMESIZE];
    if (!::inet_ntop(AF_INET6, shown.bytes.data(), text, sizeof text)) return {};
    std::string out = text;
    if (shown.isLinkLocal() && shown.interfaceIndex != 0) {
        char name[IF_NAMESIZE];
        out += '%';
        out += ::if_indextoname(shown.interfaceIndex, name) ? std::string(name) : std::to_string(shown.interfaceIndex);
    }
    return out;
}

std::string AddressSortKey(std::string_view shown) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto hex = [](const unsigned char* bytes, int size) {
        std::string out;
        for (int i = 0; i < size; ++i) {
            out += kHex[bytes[i] >> 4];
            out += kHex[bytes[i] & 15];
        }
        return out;
    };
    std::string text(shown);
    const std::size_t percent = text.find('%');
    const std::string zone = percent == std::string::npos ? std::string() : text.substr(percent + 1);
    text = text.substr(0, percent);
    unsigned char bytes[16];
    if (text.find(':') != std::string::npos) {
        if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1) return {};
        return "6" + hex(bytes, 16) + (zone.empty() ? "" : "%" + zone);
    }
    // The sheet pads each octet with blanks: "127.  0.  0.  1".
    std::erase(text, ' ');
    if (::inet_pton(AF_INET, text.c_str(), bytes) != 1) return {};
    return "4" + hex(bytes, 4);
}

std::string PortText(std::uint32_t port) {
    const unsigned number = ((port & 0xff) << 8) | ((port >> 8) & 0xff);
    for (const KnownPort& known : kKnownPorts)
        if (known.port == number) return known.name;
    char text[16];
    std::snprintf(text, sizeof text, "%4u", number);
    return text;
}

std::string TcpStateName(std::uint32_t state) {
    if (state < 1 || state > kStateNames.size()) return {};
    return kStateNames[state - 1];
}

} // namespace corvane
