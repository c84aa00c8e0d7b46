#pragma once
// Runs the host's alert program for a notice: started directly with its
// argument vector (never through a shell), its standard input from
// /dev/null and its standard output joined to its standard error (so a
// terminal's check lines stay clean), with the notice in its environment:
//   CORVANE_HOST    the host text
//   CORVANE_STATE   "down" or "up"
//   CORVANE_REASON  why, in words ("ping timeout", "answers again")
//   CORVANE_TIME    when the check decided, UTC, ISO 8601
// It must end within the time limit with exit status 0; otherwise it is
// ended (SIGTERM, then SIGKILL) and the delivery failed. A stop ends it too.
#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include "monitor/alert_notice.h"
#include "monitor/channel_result.h"

namespace corvane {

inline constexpr std::chrono::seconds kCommandTimeLimit{30};

ChannelResult runAlertCommand(const std::vector<std::string>& argv, const AlertNotice& notice,
                              std::stop_token stop, std::chrono::milliseconds limit = kCommandTimeLimit);

} // namespace corvane
