#pragma once
// The address range of a service scan: up to 254 addresses sharing their
// first three octets, read from the page's From and To boxes.
#include <string>

namespace corvane {

inline const std::string kErrorIp = "Error IP.";

struct ServiceScanRange {
    std::string a, b, c; // the From boxes' texts, used as the first three octets
    int firstD = 1;
    int lastD = 1;

    std::string address(int d) const { return a + "." + b + "." + c + "." + std::to_string(d); }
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

// The integer conversion of the boxes: leading blanks, an optional sign,
// decimal digits and nothing after them.
bool boxNumber(const std::string& text, int& value);

} // namespace corvane
