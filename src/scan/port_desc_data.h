#pragma once
// The compiled-in description tables, written at build time by
// port_desc_gen. Read them through port_tables.h.
#include <cstdint>

namespace corvane::port_desc_data {

extern const std::uint32_t kTextCount;   // distinct texts, the empty one first
extern const std::uint32_t kTcpFilled;   // filled entries of each table
extern const std::uint32_t kUdpFilled;
extern const char kTexts[];              // every text, one after another
extern const std::uint32_t kOffsets[];   // text i is kTexts[kOffsets[i], kOffsets[i + 1])
extern const std::uint16_t kTcpIndex[65536]; // text number per port, 0 for none
extern const std::uint16_t kUdpIndex[65536];

} // namespace corvane::port_desc_data
