#pragma once
// Shows a notice as a desktop notification: org.freedesktop.Notifications
// on the session bus (GIO's GDBus), urgency critical for "down" and
// normal for "up", the host in the summary and the reason and time in the
// body. Without a session bus the result says so (NoSessionBus), so the
// caller can warn once rather than at every notice.
#include <chrono>
#include <stop_token>
#include <string>

#include "monitor/alert_notice.h"
#include "monitor/channel_result.h"

namespace corvane {

inline constexpr std::chrono::seconds kNotifyDeadline{5};

struct DesktopNoticeResult {
    ChannelResult result;
    bool noSessionBus = false;
};

DesktopNoticeResult showDesktopNotice(const AlertNotice& notice, std::stop_token stop,
                                      std::chrono::milliseconds deadline = kNotifyDeadline);

} // namespace corvane
