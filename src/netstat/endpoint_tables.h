#pragma once
// The two endpoint sheets' contents: the current tables as parallel text
// lists, one item per row, the same index in every list.
#include <string>
#include <vector>

#include "endpoint_text.h"
#include "kernel_endpoints.h"

namespace corvane {

using StringList = std::vector<std::string>;

// Empties the five lists and fills them with the current TCP table, sorted.
// Does nothing when a list is missing. When the table cannot be read, one
// row: the system's message text for the error, the other columns empty.
void ReadTcpTable(StringList* localAddresses, StringList* localPorts, StringList* remoteAddresses,
                  StringList* remotePorts, StringList* states,
                  EndpointSource source = EndpointSource::Automatic);

// The same for UDP; an empty table gives one row "no entries." with an
// empty port.
void ReadUdpTable(StringList* localAddresses, StringList* localPorts,
                  EndpointSource source = EndpointSource::Automatic);

// The formatting half of the two readers, for rows already read: `error`
// is 0 or the errno of the failed read. The rows are taken in the order given.
void FillTcpLists(int error, const std::vector<TcpEndpointRow>& rows, StringList& localAddresses,
                  StringList& localPorts, StringList& remoteAddresses, StringList& remotePorts,
                  StringList& states);
void FillUdpLists(int error, const std::vector<UdpEndpointRow>& rows, StringList& localAddresses,
                  StringList& localPorts);

// Header texts of the two grids.
inline const std::vector<std::string> kTcpGridHeader{"LOCAL IP", "PORT", "REMOTE  IP", "PORT", "STATE"};
inline const std::vector<std::string> kUdpGridHeader{"LOCAL IP", "PORT"};

} // namespace corvane
