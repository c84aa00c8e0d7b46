#include "mail_util.h"

#include <cstdio>
#include <random>

#include "mail_errors.h"
#include "probes/net_address.h"

namespace corvane {
namespace {

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Letters drawn uniformly from 'a' to 'a' + range - 1. One generator per
// thread, seeded once, so two calls in the same clock tick still differ.
std::string randomLetters(int count, int range) {
    thread_local std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937(seed);
    }();
    std::uniform_int_distribution<int> pick(0, range - 1);
    std::string s;
    for (int i = 0; i < count; ++i) s.push_back(static_cast<char>('a' + pick(generator)));
    return s;
}

bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trimControls(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::tm localTm(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

std::string FormatZoneOffset(long utcOffsetSeconds) {
    long minutes = utcOffsetSeconds / 60;
    if (minutes == 0) return "GMT";
    const char sign = minutes > 0 ? '+' : '-';
    if (minutes < 0) minutes = -minutes;
    return sign + twoDigits(static_cast<int>(minutes / 60)) + twoDigits(static_cast<int>(minutes % 60));
}

std::string FormatZoneOffset() {
    return FormatZoneOffset(localTm(std::time(nullptr)).tm_gmtoff);
}

std::string FormatMailDate(const std::tm& local, long utcOffsetSeconds) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(days[(local.tm_wday % 7 + 7) % 7]) + ", " + std::to_string(local.tm_mday) + " " +
           months[(local.tm_mon % 12 + 12) % 12] + " " + std::to_string(local.tm_year + 1900) + " " +
           twoDigits(local.tm_hour) + ":" + twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec) + " " +
           FormatZoneOffset(utcOffsetSeconds);
}

std::string FormatMailDate(std::chrono::system_clock::time_point when) {
    const std::tm tm = localTm(std::chrono::system_clock::to_time_t(when));
    return FormatMailDate(tm, tm.tm_gmtoff);
}

std::string MakeMessageId(const std::string& domain) {
    const std::tm tm = localTm(std::time(nullptr));
    char date[32];
    std::snprintf(date, sizeof date, "%04d.%02d.%02d.", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return "<MOX." + std::string(date) + randomLetters(16, 20) + "@" + domain + ">";
}

std::string MakeBoundary() { return "--_MOX_bound_" + randomLetters(12, 25); }

std::string Ipv6LiteralText(std::string_view s) {
    auto address = NetAddress::parse(s);
    if (!address || address->family != AddressFamily::IPv6) return {};
    address->zone.clear();
    return address->text();
}

bool IsDottedAddress(std::string_view s) {
    int parts = 0;
    size_t start = 0;
    for (;;) {
        size_t end = s.find('.', start);
        std::string_view part = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty()) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            if (value > 255) return false;
        }
        ++parts;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts == 4;
}

std::string ExtractAddress(std::string s) {
    // Comments: from a "(" through the first ")" after it. A ")" with no
    // "(" before it is left alone, so the loop always ends.
    for (;;) {
        size_t open = s.find('(');
        if (open == std::string::npos) break;
        size_t close = s.find(')', open);
        if (close == std::string::npos) break;
        s.erase(open, close - open + 1);
    }
    s = trimControls(s);
    size_t lt = s.find('<');
    if (lt != std::string::npos) {
        size_t gt = s.find('>', lt);
        if (gt != std::string::npos) s = s.substr(lt + 1, gt - lt - 1);
    }
    return s;
}

std::vector<std::string> SplitAddressList(std::string s) {
    std::vector<std::string> list;
    std::erase(s, ' ');
    if (s.empty()) return list;
    // Quoted display names: each pair of quotes goes with what lies between.
    for (;;) {
        size_t first = s.find('"');
        if (first == std::string::npos) break;
        s.erase(first, 1);
        size_t second = s.find('"', first);
        if (second == std::string::npos) break;
        s.erase(first, second - first + 1);
    }
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        list.push_back(ExtractAddress(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void RefuseLineBreak(std::string_view field, std::string_view value) {
    if (HasLineBreak(value))
        throw ELineBreakError("The \"" + std::string(field) + "\" field contains a line break.");
}

void RefuseBadAddress(std::string_view field, std::string_view address) {
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '<' || c == '>')
            throw EMoxSMTPError("The \"" + std::string(field) +
                                "\" field holds an address with a control character or an angle bracket.");
    }
}

std::vector<std::string> splitCrlf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace corvane
