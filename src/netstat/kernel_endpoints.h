#pragma once
// The machine's TCP and UDP endpoints, IPv4 and IPv6, as the kernel keeps
// them. Rows carry the fields the endpoint sheets need, addresses and ports
// in network order (first octet in the lowest-addressed byte).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "endpoint_address.h"

namespace corvane {

// TCP states numbered as the sheets name them: 1 closed ... 12 delete_tcb.
enum TcpState : std::uint32_t {
    kTcpClosed = 1, kTcpListening, kTcpSynSent, kTcpSynRcvd, kTcpEstablished, kTcpFinWait1,
    kTcpFinWait2, kTcpCloseWait, kTcpClosing, kTcpLastAck, kTcpTimeWait, kTcpDeleteTcb,
};

struct TcpEndpointRow {
    std::uint32_t state = 0; // TcpState
    EndpointAddress localAddress;
    std::uint32_t localPort = 0;
    EndpointAddress remoteAddress;
    std::uint32_t remotePort = 0;
};

struct UdpEndpointRow {
    EndpointAddress localAddress;
    std::uint32_t localPort = 0;
};

enum class EndpointSource {
    Automatic, // the socket diagnostics interface, /proc/net when it is missing
    SockDiag,  // NETLINK_SOCK_DIAG
    ProcNet,   // /proc/net/tcp, tcp6, udp and udp6
};

// The kernel's TCP state numbers mapped onto TcpState; 0 for none.
std::uint32_t tcpStateFromLinux(unsigned linuxState);

// Fill `rows` with the current table, IPv4 and IPv6, unsorted, each socket
// once. Return 0, or the errno of the failure (the rows are then empty). A
// kernel without IPv6 gives the IPv4 rows alone. A link-local address
// carries the socket's interface; read from /proc/net, which names none,
// the interface that holds the address (the peer's: the same one).
int readTcpEndpoints(std::vector<TcpEndpointRow>& rows, EndpointSource source = EndpointSource::Automatic);
int readUdpEndpoints(std::vector<UdpEndpointRow>& rows, EndpointSource source = EndpointSource::Automatic);

// The rows of a /proc/net/tcp, tcp6, udp or udp6 table read from `file`,
// its header line first; lines that do not parse are skipped, a socket met
// twice (same addresses and inode) is one row. For a UDP table only the
// local fields matter. The text names no interfaces, so a link-local
// address has none. Returns 0, or EIO when reading failed.
int readProcNetTable(std::FILE* file, std::vector<TcpEndpointRow>& rows);

// Ascending by local address, local port, remote address, remote port, each
// compared as a number (so 10.0.0.1 comes before 127.0.0.1, port 80 before
// 1024). IPv4 addresses come before IPv6 ones, an IPv4-mapped IPv6 address
// counting as the IPv4 address it shows as; IPv6 addresses compare by their
// sixteen bytes, then by interface index.
void sortEndpoints(std::vector<TcpEndpointRow>& rows);
void sortEndpoints(std::vector<UdpEndpointRow>& rows);

} // namespace corvane
