#include "port_scan_lists.h"

#include "port_tables.h"
#include "probes/address.h"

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
}

bool PortScanLists::showTcpResult(int port, int code) {
    // The box shows the highest port finished so far.
    if (tcpProgress_.empty() || std::stol(tcpProgress_) < port) tcpProgress_ = std::to_string(port);
    if (!listed(code)) return false;
    tcpRows_.push_back(tcpRow(port, code));
    return true;
}

bool PortScanLists::showUdpResult(int port, int code) {
    udpProgress_ = std::to_string(port);
    if (!listed(code)) return false;
    udpRows_.push_back(udpRow(port, code));
    return true;
}

} // namespace corvane
