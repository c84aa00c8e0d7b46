// The port description lookup for any number a caller may pass: nothing
// outside 1 to 65535, and every description plain printable text that stays
// inside the table (ASan checks every byte read).
#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "scan/port_tables.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    long port = 0;
    std::memcpy(&port, data, std::min(size, sizeof port));
    for (std::string_view desc : {TcpPortDesc(port), UdpPortDesc(port)}) {
        if (port < 1 || port > 65535) fuzz::require(desc.empty(), "no description outside 1 to 65535");
        for (char c : desc) fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "printable descriptions");
    }
    fuzz::require(TcpPortDesc(port) == TcpPortDesc(port), "the same answer every time");
    return 0;
}
