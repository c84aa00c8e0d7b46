#pragma once
// The address range of a service scan: up to 254 addresses, read from the
// page's From and To boxes. IPv4: addresses sharing their first three
// octets. IPv6: addresses sharing everything but their last 16-bit group
// (and the same zone), at most 254 of them, the last group running from
// the From end's to the To end's (such as fd00::1 to fd00::fe).
#include <optional>
#include <string>

#include "probes/net_address.h"

namespace corvane {

inline const std::string kErrorIp = "Error IP.";
inline constexpr int kMaxServiceRangeAddresses = 254;

struct ServiceScanRange {
    std::string a, b, c; // the From boxes' texts, used as the first three octets
    int firstD = 1;      // IPv4: the last octet; IPv6: the last group
    int lastD = 1;
    // An IPv6 range: the From end, whose last group firstD..lastD replaces.
    std::optional<NetAddress> ipv6{};

    // The address of `d` in its canonical text.
    std::string address(int d) const;
    // The grid's rows: the header and one per address.
    int gridRows() const { return 2 + lastD - firstD; }
};

struct ServiceRangeCheck {
    bool ok = false;
    std::string message; // for the operator when not ok
    ServiceScanRange range;
};

// Reads the numbers of the five boxes, From A to D and To D, in that order.
// A text that is not a whole number gives "'<text>' is not a valid integer
// value"; a first octet of 0, a first or last D of 0, or a first D above the
// last gives "Error IP.". B and C may be 0.
ServiceRangeCheck checkServiceRange(const std::string& fromA, const std::string& fromB, const std::string& fromC,
                                    const std::string& fromD, const std::string& toD);

// An IPv6 range from two address texts (brackets and a zone allowed).
// "Error IP." unless both are IPv6 addresses (a mapped IPv4 one is not)
// that differ in their last group alone, the From end's the lower, with at
// most 254 addresses from one to the other.
ServiceRangeCheck checkServiceRange6(const std::string& from, const std::string& to);

// The integer conversion of the boxes: leading blanks, an optional sign,
// decimal digits and nothing after them.
bool boxNumber(const std::string& text, int& value);

} // namespace corvane
