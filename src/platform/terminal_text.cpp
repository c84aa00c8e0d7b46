#include "terminal_text.h"

#include "utf8_sequence.h"

namespace corvane {

namespace {

void escape(std::string& out, unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xf];
}

// Formatting characters that reorder how a line is shown.
bool bidiControl(std::string_view text, size_t i, size_t n) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (n == 2) return at(0) == 0xd8 && at(1) == 0x9c; // U+061C
    if (n != 3 || at(0) != 0xe2) return false;
    if (at(1) == 0x80) return at(2) == 0x8e || at(2) == 0x8f || (at(2) >= 0xaa && at(2) <= 0xae);
    if (at(1) == 0x81) return at(2) >= 0xa6 && at(2) <= 0xa9;
    return false;
}

} // namespace

std::string terminalText(std::string_view text, bool oneLine) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            const bool kept = !oneLine && (c == '\t' || lineEnd);
            if ((c < 0x20 && !kept) || c == 0x7f) escape(out, c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            escape(out, c); // a byte outside any UTF-8 sequence
            ++i;
            continue;
        }
        const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        const bool hidden = c1 || bidiControl(text, i, n);
        for (size_t k = 0; k < n; ++k) {
            if (hidden) escape(out, static_cast<unsigned char>(text[i + k]));
            else out += text[i + k];
        }
        i += n;
    }
    return out;
}

} // namespace corvane
