#include "port_scan_lists.h"

#include <algorithm>

#include "port_tables.h"
#include "probes/address.h"
#include "probes/tcp_probe.h"

namespace corvane {

PortRow tcpRow(int port, int code) {
    PortRow row{port, code == 1, {}};
    if (row.open) row.desc = trimBlanks(std::string(TcpPortDesc(port)));
    return row;
}

PortRow udpRow(int port, int code) {
    PortRow row{port, code == 1, {}};
    if (row.open) row.desc = std::string(UdpPortDesc(port));
    return row;
}

void PortScanLists::clear() {
    tcpProgress_.clear();
    udpProgress_.clear();
    tcpRows_.clear();
    udpRows_.clear();
    tcpUnprobed_ = udpUnprobed_ = 0;
}

namespace {
// Results come mostly in ascending order, so the place is found near the end.
const PortRow* insertByPort(std::vector<PortRow>& rows, PortRow row) {
    const auto at = std::upper_bound(rows.begin(), rows.end(), row.port,
                                     [](int port, const PortRow& r) { return port < r.port; });
    return &*rows.insert(at, std::move(row));
}
} // namespace

const PortRow* PortScanLists::showTcpResult(int port, int code) {
    // The box shows the highest port finished so far.
    if (tcpProgress_.empty() || std::stol(tcpProgress_) < port) tcpProgress_ = std::to_string(port);
    if (code == kProbeNoSocket) ++tcpUnprobed_;
    if (!listed(code)) return nullptr;
    return insertByPort(tcpRows_, tcpRow(port, code));
}

const PortRow* PortScanLists::showUdpResult(int port, int code) {
    udpProgress_ = std::to_string(port);
    if (code == kProbeNoSocket) ++udpUnprobed_;
    if (!listed(code)) return nullptr;
    return insertByPort(udpRows_, udpRow(port, code));
}

std::string unprobedMessage(const PortScanLists& lists) {
    const int tcp = lists.tcpUnprobed(), udp = lists.udpUnprobed();
    if (tcp == 0 && udp == 0) return {};
    return probesNotMadeMessage(tcp + udp, " (" + std::to_string(tcp) + " TCP, " + std::to_string(udp) + " UDP)");
}

} // namespace corvane
