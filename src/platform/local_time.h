#pragma once
// Dates and times as the operator's locale writes them (LC_TIME).
#include <chrono>
#include <string>

namespace corvane {

using SystemTime = std::chrono::system_clock::time_point;

std::string shortDate(SystemTime when); // strftime %x
std::string longTime(SystemTime when);  // strftime %X
// Seconds east of UTC at `when`, from the local time zone (tm_gmtoff).
long utcOffsetSeconds(SystemTime when);

} // namespace corvane
