#include "time_text.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace corvane {

std::string isoUtc(std::int64_t ms) {
    std::int64_t secs = ms / 1000, milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --secs;
    }
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(milli));
    return buf;
}

namespace {

// Reads exactly `count` digits at `pos`.
bool digits(const std::string& s, size_t& pos, int count, int& value) {
    if (pos + count > s.size()) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool expect(const std::string& s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<std::int64_t> parseIsoTime(const std::string& text) {
    size_t pos = 0;
    int year, month, day, hour = 0, minute = 0, second = 0, milli = 0;
    if (!digits(text, pos, 4, year) || !expect(text, pos, '-') || !digits(text, pos, 2, month) ||
        !expect(text, pos, '-') || !digits(text, pos, 2, day))
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        ++pos;
        if (!digits(text, pos, 2, hour) || !expect(text, pos, ':') || !digits(text, pos, 2, minute))
            return std::nullopt;
        if (expect(text, pos, ':')) {
            if (!digits(text, pos, 2, second)) return std::nullopt;
            if (expect(text, pos, '.')) {
                // One to three digits of a second.
                int scale = 100, count = 0;
                while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && count < 3) {
                    milli += (text[pos++] - '0') * scale;
                    scale /= 10;
                    ++count;
                }
                if (count == 0) return std::nullopt;
            }
        }
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;

    std::time_t t;
    if (pos == text.size()) {
        tm.tm_isdst = -1; // the local zone decides
        t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    } else {
        long offset = 0;
        if (expect(text, pos, 'Z')) {
            offset = 0;
        } else if (text[pos] == '+' || text[pos] == '-') {
            const int sign = text[pos++] == '-' ? -1 : 1;
            int oh, om;
            if (!digits(text, pos, 2, oh)) return std::nullopt;
            expect(text, pos, ':');
            if (!digits(text, pos, 2, om) || oh > 23 || om > 59) return std::nullopt;
            offset = sign * (oh * 3600L + om * 60L);
        } else {
            return std::nullopt;
        }
        if (pos != text.size()) return std::nullopt;
        t = timegm(&tm) - offset;
    }
    // mktime and timegm normalise the fields they were given: a day past
    // the month's end shows as another day of the next month.
    if (tm.tm_mday != day) return std::nullopt;
    return static_cast<std::int64_t>(t) * 1000 + milli;
}

} // namespace corvane
