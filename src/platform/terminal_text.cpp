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

} // namespace

std::string terminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7f) escape(out, c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            // A byte outside any UTF-8 sequence: a C1 control on an 8-bit terminal.
            if (c <= 0x9f) escape(out, c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        for (size_t k = 0; k < n; ++k) {
            if (c1) escape(out, static_cast<unsigned char>(text[i + k]));
            else out += text[i + k];
        }
        i += n;
    }
    return out;
}

} // namespace corvane
