#pragma once
// Alert mail over SMTP: one TMoxSMTP session with a fresh TMoxMsg per mail,
// on the calling pass runner; the job's stop request closes the session.
#include "monitor/alert_mailer.h"
#include "monitor/monitor_services.h"

namespace corvane {

class SmtpAlertMailer : public AlertMailer {
public:
    AlertMailResult send(const AlertMail& mail, std::stop_token stop) override;
};

// Reads the password a Password_n value refers to from the password vault.
PasswordLookup vaultPasswords(SettingsStore& settings);

} // namespace corvane
