#include "icmp_packet.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/icmp6.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>

namespace corvane {

namespace {

constexpr std::size_t kHeaderLength = 8; // type, code, checksum, identifier, sequence

std::uint16_t checksum(const std::uint8_t* data, std::size_t len) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < len; i += 2) sum += (data[i] << 8) | data[i + 1];
    if (len & 1) sum += data[len - 1] << 8;
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return htons(static_cast<std::uint16_t>(~sum));
}

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

std::uint8_t echoReplyType(AddressFamily family) {
    return family == AddressFamily::IPv6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY;
}

} // namespace

std::uint8_t echoRequestType(AddressFamily family) {
    return family == AddressFamily::IPv6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
}

std::vector<std::uint8_t> echoRequest(AddressFamily family, std::uint16_t ident, std::uint16_t sequence,
                                      const char* payload, std::size_t payloadLength) {
    std::vector<std::uint8_t> packet(kHeaderLength + payloadLength, 0);
    packet[0] = echoRequestType(family);
    packet[4] = static_cast<std::uint8_t>(ident >> 8);
    packet[5] = static_cast<std::uint8_t>(ident);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence);
    std::memcpy(packet.data() + kHeaderLength, payload, payloadLength);
    if (family == AddressFamily::IPv4) {
        const std::uint16_t sum = checksum(packet.data(), packet.size());
        std::memcpy(packet.data() + 2, &sum, 2);
    }
    return packet;
}

std::optional<EchoReply> readEchoReply(AddressFamily family, bool withIpHeader, const std::uint8_t* packet,
                                       std::size_t length, std::uint16_t sequence) {
    EchoReply reply;
    if (withIpHeader && family == AddressFamily::IPv4) {
        if (length < sizeof(iphdr)) return std::nullopt;
        iphdr ip;
        std::memcpy(&ip, packet, sizeof ip);
        const std::size_t ihl = ip.ihl * 4u;
        if (length < ihl) return std::nullopt;
        reply.ipv4Ttl = ip.ttl;
        packet += ihl;
        length -= ihl;
    }
    if (length < kHeaderLength) return std::nullopt;
    if (packet[0] != echoReplyType(family) || read16(packet + 6) != sequence) return std::nullopt;
    reply.ident = read16(packet + 4);
    reply.data = packet + kHeaderLength;
    reply.dataLength = length - kHeaderLength;
    return reply;
}

} // namespace corvane
