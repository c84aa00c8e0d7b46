#pragma once
// Whether an address is one of this machine's own. Scans of this machine
// must tell their own probes, which can land on each other, from answers.
#include <cstdint>

namespace corvane {

// True for 127/8 and for any address (network order) the kernel picks as
// the source of a datagram aimed at it.
bool isOwnAddress(std::uint32_t address);

} // namespace corvane
