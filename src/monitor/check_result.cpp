#include "check_result.h"

#include <cctype>

namespace corvane {

std::optional<int> leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 9; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    if (digits == 0) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<AddressFamily> familyOfAddress(const std::string& address) {
    const auto parsed = NetAddress::parse(address);
    if (!parsed) return std::nullopt;
    return parsed->probeFamily();
}

} // namespace corvane
