#pragma once
// The alert key's values beyond the sixteen of the two configurations. All
// are optional: a value never stored means the behaviour before they
// existed (plain session, no recovery mail, no minimum interval).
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

} // namespace corvane
