#include "port_tables.h"

#include "port_desc_data.h"

namespace corvane {
namespace {

std::string_view lookup(const std::uint16_t* index, long port) {
    using namespace port_desc_data;
    if (port < 1 || port > 65535) return {};
    const std::uint16_t id = index[port];
    return std::string_view(kTexts + kOffsets[id], kOffsets[id + 1] - kOffsets[id]);
}

} // namespace

std::string_view TcpPortDesc(long port) { return lookup(port_desc_data::kTcpIndex, port); }
std::string_view UdpPortDesc(long port) { return lookup(port_desc_data::kUdpIndex, port); }

void FillPortTables() {}

int filledTcpPortEntries() { return static_cast<int>(port_desc_data::kTcpFilled); }
int filledUdpPortEntries() { return static_cast<int>(port_desc_data::kUdpFilled); }

} // namespace corvane
