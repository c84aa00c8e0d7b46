// The kernel's endpoint table in its text form (/proc/net/tcp, tcp6, udp
// and udp6): any text read as that table, long lines and broken rows
// included, gives rows whose state is one of the twelve names or none, whose
// two addresses are of one family and carry no interface (the text names
// none), and sorts into an order the address texts' sort keys agree with.
#include <stdio.h>

#include "fuzz/fuzz_input.h"
#include "netstat/endpoint_text.h"
#include "netstat/kernel_endpoints.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string input = fuzz::text(data, size);
    std::FILE* file = ::fmemopen(input.data(), input.size(), "r");
    if (!file) return 0;
    std::vector<TcpEndpointRow> rows;
    const int error = readProcNetTable(file, rows);
    std::fclose(file);
    fuzz::require(error == 0 || rows.empty(), "a failed read gives no rows");
    for (const TcpEndpointRow& row : rows) {
        fuzz::require(row.state <= kTcpDeleteTcb, "a state is one of the twelve names or none");
        fuzz::require(row.localPort <= 0xffff && row.remotePort <= 0xffff, "ports are 16-bit");
        fuzz::require(row.localAddress.family == row.remoteAddress.family, "one family per row");
        fuzz::require(row.localAddress.interfaceIndex == 0 && row.remoteAddress.interfaceIndex == 0,
                      "no interface from the text");
    }
    sortEndpoints(rows);
    for (std::size_t i = 1; i < rows.size(); ++i)
        fuzz::require(AddressSortKey(FormatAddress(rows[i - 1].localAddress)) <=
                          AddressSortKey(FormatAddress(rows[i].localAddress)),
                      "the sheet's header sort keeps the table's order of local addresses");
    return 0;
}
