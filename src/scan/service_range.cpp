#include "service_range.h"

#include "platform/whole_number.h"

#include <cctype>
#include <climits>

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
    check.range = {fromA, fromB, fromC, firstD, lastD};
    return check;
}

} // namespace corvane
