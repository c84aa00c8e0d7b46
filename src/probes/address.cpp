#include "address.h"

#include "platform/whole_number.h"
#include "probes/name_lookup.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>


namespace corvane {

std::string trimBlanks(const std::string& text) {
    // The original trims every control character and blank (<= ' ').
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

bool parseDotted(const std::string& text, unsigned int& address) {
    in_addr a{};
    if (text.empty() || ::inet_aton(text.c_str(), &a) == 0) return false;
    address = a.s_addr;
    return true;
}

namespace {
// The standard integer conversion: leading blanks and a sign, digits, nothing after.
bool toInteger(const std::string& part, long& value) {
    const auto v = parseWhole(part, {.leadingBlanks = true, .trailingBlanks = false, .anyWhitespace = true});
    if (v) value = static_cast<long>(*v);
    return v.has_value();
}
} // namespace

HostTextFault checkDottedAddress(const std::string& text) {
    const std::string trimmed = trimBlanks(text);
    if (trimmed.empty()) return HostTextFault::Blank;
    bool valid = true;
    int dots = 0;
    std::string part;
    long n = 0;
    for (char c : text) {
        if (c == '.') {
            if (!toInteger(part, n) || n < 0 || n > 255) valid = false;
            ++dots;
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!toInteger(part, n) || n < 0 || n > 254) valid = false;
    if (dots != 3 || trimmed.back() == '.') valid = false;
    return valid ? HostTextFault::None : HostTextFault::IpError;
}

std::string resolveHostName(const std::string& text) {
    const size_t slash = text.find('/');
    const std::string name = trimBlanks(text.substr(0, slash));
    const std::string tail = slash == std::string::npos ? std::string() : trimBlanks(text.substr(slash));
    if (name.empty()) return {};
    // An IPv6 literal needs no look-up; its canonical text stands for it.
    if (name.find(':') != std::string::npos) {
        const auto literal = NetAddress::parse(name);
        return literal ? literal->text() + tail : std::string();
    }
    const NameLookup found = lookUpName(name);
    if (!found.found()) return {};
    return found.addresses.front().text() + tail;
}

bool mayWaitOnDns(const std::string& text) {
    const std::string name = trimBlanks(text.substr(0, text.find('/')));
    if (name.empty()) return false;
    bool allDigits = true;
    for (char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c))) allDigits = false;
    return !allDigits && !NetAddress::parse(name);
}

HostAddress resolveHost(const std::string& text) {
    try {
        const std::string trimmed = trimBlanks(text);
        bool allDigits = true;
        for (char c : trimmed)
            if (!std::isdigit(static_cast<unsigned char>(c))) allDigits = false;
        if (allDigits) {
            const HostTextFault fault = checkDottedAddress(text);
            return fault == HostTextFault::None ? HostAddress{text, fault} : HostAddress{{}, fault};
        }
        std::string answer = resolveHostName(text);
        if (answer.empty()) return {{}, HostTextFault::Unresolved};
        return {std::move(answer), HostTextFault::None};
    } catch (...) {
        return {{}, HostTextFault::Unresolved};
    }
}

} // namespace corvane
