#include "service_range.h"

#include "platform/whole_number.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "probes/address.h"

namespace corvane {

bool boxNumber(const std::string& text, int& value) {
    const auto n = parseWhole(text, {.leadingBlanks = true, .trailingBlanks = false, .maxDigits = 18});
    if (!n || *n > INT_MAX || *n < INT_MIN) return false;
    value = static_cast<int>(*n);
    return true;
}

ServiceRangeCheck checkServiceRange(const std::string& fromA, const std::string& fromB, const std::string& fromC,
                                    const std::string& fromD, const std::string& toD) {
    ServiceRangeCheck check;
    int numbers[5] = {};
    const std::string* texts[5] = {&fromA, &fromB, &fromC, &fromD, &toD};
    for (int i = 0; i < 5; ++i) {
        if (!boxNumber(*texts[i], numbers[i])) {
            check.message = "'" + *texts[i] + "' is not a valid integer value";
            return check;
        }
    }
    const int a = numbers[0], firstD = numbers[3], lastD = numbers[4];
    if (a == 0 || firstD == 0 || lastD == 0 || firstD > lastD) {
        check.message = kErrorIp;
        return check;
    }
    check.ok = true;
    check.range = {fromA, fromB, fromC, firstD, lastD, std::nullopt};
    return check;
}

namespace {

int lastGroup(const NetAddress& a) { return a.bytes[14] << 8 | a.bytes[15]; }

} // namespace

std::string ServiceScanRange::address(int d) const {
    if (!ipv6) return a + "." + b + "." + c + "." + std::to_string(d);
    NetAddress at = *ipv6;
    at.bytes[14] = static_cast<std::uint8_t>((d >> 8) & 0xff);
    at.bytes[15] = static_cast<std::uint8_t>(d & 0xff);
    return at.text();
}

ServiceRangeCheck checkServiceRange6(const std::string& fromText, const std::string& toText) {
    ServiceRangeCheck check;
    check.message = kErrorIp;
    const auto from = NetAddress::parse(trimBlanks(fromText));
    const auto to = NetAddress::parse(trimBlanks(toText));
    if (!from || !to || from->probeFamily() != AddressFamily::IPv6 || to->probeFamily() != AddressFamily::IPv6)
        return check;
    if (std::memcmp(from->bytes.data(), to->bytes.data(), 14) != 0 || from->scope != to->scope) return check;
    const int first = lastGroup(*from), last = lastGroup(*to);
    if (first > last || last - first + 1 > kMaxServiceRangeAddresses) return check;
    check.ok = true;
    check.message.clear();
    check.range.firstD = first;
    check.range.lastD = last;
    check.range.ipv6 = *from;
    return check;
}

} // namespace corvane
