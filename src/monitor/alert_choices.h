#pragma once
// The alert key's values beyond the sixteen of the two configurations.
// A key written before the host's choices had defaults holds no
// "AlertVersion": a value it never stored means the behaviour of then
// (plain session, no recovery notice, no least interval). A key written
// since holds "AlertVersion" and both choices, explicitly.
#include <string>

namespace corvane {

// Per configuration: "none", "starttls" or "tls" (mail/smtp_security.h).
inline std::string securityValueName(int configuration) { return "Security_" + std::to_string(configuration); }

// Per host: "1" sends a mail through each configuration that is on when a
// host whose alert mail went out answers again; anything else does not.
inline constexpr const char* kRecoveryMailValue = "RecoveryMail";

// Per host: the least whole number of minutes between two alert mails of
// the host; blank or 0 for no minimum.
inline constexpr const char* kMinIntervalValue = "MinInterval";

// Per host: "2" when the choices above were written with their defaults
// in force; absent in a key that predates them.
inline constexpr const char* kAlertVersionValue = "AlertVersion";
inline constexpr const char* kAlertVersion = "2";

// The choices of a host configured from now on: an "up" notice after a
// "down", and a repeated "down" at most every 60 minutes.
inline constexpr bool kDefaultRecovery = true;
inline constexpr const char* kDefaultMinInterval = "60";

} // namespace corvane
