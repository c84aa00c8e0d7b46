#include "local_time.h"

#include <ctime>

namespace corvane {

namespace {
std::string format(SystemTime when, const char* pattern) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}
} // namespace

std::string shortDate(SystemTime when) { return format(when, "%x"); }
std::string longTime(SystemTime when) { return format(when, "%X"); }

long utcOffsetSeconds(SystemTime when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

} // namespace corvane
