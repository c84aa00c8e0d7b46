#include "whole_number.h"

namespace corvane {

std::optional<long long> parseWhole(std::string_view text, const NumberForm& form) {
    auto blank = [&](char c) {
        return c == ' ' || (form.anyWhitespace && (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'));
    };
    size_t b = 0, e = text.size();
    if (form.leadingBlanks)
        while (b < e && blank(text[b])) ++b;
    if (form.trailingBlanks)
        while (e > b && blank(text[e - 1])) --e;
    bool negative = false;
    if (form.sign && b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
    if (b == e || static_cast<long long>(e - b) > form.maxDigits) return std::nullopt;
    long long value = 0;
    for (size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace corvane
