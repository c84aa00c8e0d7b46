#include "endpoint_text.h"

#include <array>
#include <cstdio>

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
