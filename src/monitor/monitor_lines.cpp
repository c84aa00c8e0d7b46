#include "monitor_lines.h"

#include <cctype>
#include <stdexcept>

#include "monitor/monitor_options.h"
#include "platform/whole_number.h"

namespace corvane {

long wholeNumber(const std::string& text) {
    const auto value = parseWhole(text);
    if (!value) throw std::invalid_argument("not a number: " + text);
    return static_cast<long>(*value);
}

std::optional<std::string> systemFamilyLabel(const std::string& ttl) {
    long n;
    try {
        n = wholeNumber(ttl);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    if (n >= 100 && n <= 130) return std::string("(MsWindows)");
    if (n >= 240 && n <= 255) return std::string("(Linux/Unix)");
    return std::nullopt;
}

namespace lines {
namespace {
std::string at(const Stamp& s) { return s.date + " " + s.time; }
} // namespace

std::string replyLog(const Stamp& s, const std::string& host, const std::string& size,
                     const std::string& rtt, const std::string& ttl) {
    return " " + at(s) + " " + host + " " + size + "Bytes " + rtt + " " + ttl;
}
std::string echoTimeOut(const Stamp& s, const std::string& host) {
    return at(s) + " [" + host + "] ping timeout...";
}
std::string echoTimeOutLog(const Stamp& s, const std::string& host) {
    return "*" + echoTimeOut(s, host);
}
std::string portOpenLog(const Stamp& s, const std::string& host, const std::string& mode) {
    return " " + at(s) + " " + host + " (" + mode + " port OK)";
}
std::string portFailure(const Stamp& s, const std::string& host, const std::string& mode) {
    return at(s) + " " + host + " (" + mode + " port)";
}
std::string portClosedLog(const Stamp& s, const std::string& host, const std::string& mode) {
    return "*" + at(s) + " " + host + " (" + mode + " port close)";
}
std::string mailFailure(const Stamp& s, const std::string& replyText, const std::string& host) {
    return at(s) + " Email:" + replyText + " " + host;
}
std::string mailFailureLog(const Stamp& s, const std::string& replyText, const std::string& host) {
    return "@" + mailFailure(s, replyText, host);
}
std::string deliveryFailure(const Stamp& s, const std::string& channel, const std::string& reason,
                            const std::string& host) {
    return at(s) + " " + channel + ":" + reason + " " + host;
}
std::string pingReplyLog(const Stamp& s, const std::string& host, const std::string& size,
                         const std::string& rtt, const std::string& ttl) {
    return " " + at(s) + " " + host + " " + size + " " + rtt + " " + ttl;
}
std::string pingNoReplyLog(const Stamp& s, const std::string& host) {
    return "*" + at(s) + " " + host + " No Response";
}
} // namespace lines

} // namespace corvane
