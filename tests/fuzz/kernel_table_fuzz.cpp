// The kernel's endpoint table in its text form (/proc/net/tcp and udp):
// any text read as that table, long lines and broken rows included, gives
// rows whose state is one of the twelve names or none, and sorts.
#include <stdio.h>

#include "fuzz/fuzz_input.h"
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
    }
    sortEndpoints(rows);
    return 0;
}
