#include "service_range.h"

#include <cctype>
#include <climits>

namespace corvane {

bool boxNumber(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n > INT_MAX || n < INT_MIN) return false;
    value = static_cast<int>(n);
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
