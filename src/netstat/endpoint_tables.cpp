#include "endpoint_tables.h"

#include <system_error>

namespace corvane {

namespace {
std::string errorText(int error) { return std::system_category().message(error); }
} // namespace

void FillTcpLists(int error, const std::vector<TcpEndpointRow>& rows, StringList& localAddresses,
                  StringList& localPorts, StringList& remoteAddresses, StringList& remotePorts,
                  StringList& states) {
    for (StringList* list : {&localAddresses, &localPorts, &remoteAddresses, &remotePorts, &states}) list->clear();
    if (error != 0) {
        localAddresses.push_back(errorText(error));
        for (StringList* list : {&localPorts, &remoteAddresses, &remotePorts, &states}) list->emplace_back();
        return;
    }
    for (StringList* list : {&localAddresses, &localPorts, &remoteAddresses, &remotePorts, &states})
        list->reserve(rows.size());
    for (const TcpEndpointRow& row : rows) {
        // A connection without a peer address has no peer port either.
        const std::uint32_t remotePort = row.remoteAddress.unmapped().isUnspecified() ? 0 : row.remotePort;
        localAddresses.push_back(FormatAddress(row.localAddress));
        localPorts.push_back(PortText(row.localPort));
        remoteAddresses.push_back(FormatAddress(row.remoteAddress));
        remotePorts.push_back(PortText(remotePort));
        states.push_back(TcpStateName(row.state));
    }
}

void FillUdpLists(int error, const std::vector<UdpEndpointRow>& rows, StringList& localAddresses,
                  StringList& localPorts) {
    localAddresses.clear();
    localPorts.clear();
    if (error != 0) {
        localAddresses.push_back(errorText(error));
        localPorts.emplace_back();
        return;
    }
    if (rows.empty()) {
        localAddresses.push_back("no entries.");
        localPorts.emplace_back();
        return;
    }
    for (const UdpEndpointRow& row : rows) {
        localAddresses.push_back(FormatAddress(row.localAddress));
        localPorts.push_back(PortText(row.localPort));
    }
}

void ReadTcpTable(StringList* localAddresses, StringList* localPorts, StringList* remoteAddresses,
                  StringList* remotePorts, StringList* states, EndpointSource source) {
    if (!localAddresses || !localPorts || !remoteAddresses || !remotePorts || !states) return;
    std::vector<TcpEndpointRow> rows;
    const int error = readTcpEndpoints(rows, source);
    sortEndpoints(rows);
    FillTcpLists(error, rows, *localAddresses, *localPorts, *remoteAddresses, *remotePorts, *states);
}

void ReadUdpTable(StringList* localAddresses, StringList* localPorts, EndpointSource source) {
    if (!localAddresses || !localPorts) return;
    std::vector<UdpEndpointRow> rows;
    const int error = readUdpEndpoints(rows, source);
    sortEndpoints(rows);
    FillUdpLists(error, rows, *localAddresses, *localPorts);
}

} // namespace corvane
