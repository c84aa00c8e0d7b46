#pragma once
// The one whole-number parser: digits, with an optional sign and blanks
// around them as the caller's form allows. Each place that reads a number
// from text says its form here instead of writing its own loop.
#include <optional>
#include <string_view>

namespace corvane {

struct NumberForm {
    bool leadingBlanks = true;   // spaces before the number
    bool trailingBlanks = true;  // spaces after it
    bool anyWhitespace = false;  // tabs and line ends count as blanks too
    bool sign = true;            // one '+' or '-' before the digits
    int maxDigits = 9;           // more digits than this: not a number
};

// The value, or nullopt when `text` is not a whole number in that form.
std::optional<long long> parseWhole(std::string_view text, const NumberForm& form = {});

} // namespace corvane
