#pragma once
// The texts the ping and monitor jobs write: rows, "Time out" lines and
// activity-log lines, and the system family guessed from a reply's TTL.
#include <optional>
#include <string>

#include "platform/local_time.h"

namespace corvane {

// "(MsWindows)" for a TTL of 100 to 130, "(Linux/Unix)" for 240 to 255;
// nullopt (leave the label as it is) for any other TTL or a text that is
// not a number.
std::optional<std::string> systemFamilyLabel(const std::string& ttl);

// The operator's short date and long time of `when`.
struct Stamp {
    SystemTime when;
    std::string date, time;
    explicit Stamp(SystemTime at) : when(at), date(shortDate(at)), time(longTime(at)) {}
};

namespace lines {
// Monitor, ping check.
std::string replyLog(const Stamp& s, const std::string& host, const std::string& size,
                     const std::string& rtt, const std::string& ttl);
std::string echoTimeOut(const Stamp& s, const std::string& host);
std::string echoTimeOutLog(const Stamp& s, const std::string& host);
// Monitor, port check; `mode` is the whole mode text ("S:80").
std::string portOpenLog(const Stamp& s, const std::string& host, const std::string& mode);
std::string portFailure(const Stamp& s, const std::string& host, const std::string& mode);
std::string portClosedLog(const Stamp& s, const std::string& host, const std::string& mode);
// Alerting: a mail that failed.
std::string mailFailure(const Stamp& s, const std::string& replyText, const std::string& host);
std::string mailFailureLog(const Stamp& s, const std::string& replyText, const std::string& host);
// Alerting: another channel's notice that did not reach its receiver, in
// the mail's form with the channel's name ("Webhook", "Command", "Notify",
// "Alert" for a notice the delivery queue had no room for).
std::string deliveryFailure(const Stamp& s, const std::string& channel, const std::string& reason,
                            const std::string& host);
// Single-host ping.
std::string pingReplyLog(const Stamp& s, const std::string& host, const std::string& size,
                         const std::string& rtt, const std::string& ttl);
std::string pingNoReplyLog(const Stamp& s, const std::string& host);
} // namespace lines

} // namespace corvane
