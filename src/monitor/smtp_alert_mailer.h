#pragma once
// Sending one configured alert mail over SMTP, the one way every front end
// does it: the monitor's alerts, the options dialog's test mail and
// `corvane-cli mail` / `alert HOST test N`. One SmtpClient session with a
// fresh message per mail, on the calling thread; the stop token closes the
// session at once.
#include "monitor/alert_mailer.h"
#include "monitor/monitor_services.h"

namespace corvane {

struct AlertConfiguration;

// Connects (with the configuration's security), logs in, sends the mail
// and says QUIT. Never throws: every failure is in the result, with a text
// that says why.
AlertMailResult sendAlertMail(const AlertMail& mail, std::stop_token stop);

// A configuration's mail as typed: the subject without a prefix, the
// password as given (the test mails of the dialog and of the terminal).
AlertMail mailOf(const AlertConfiguration& c);

// The monitor's mailer. A QUIT that fails after the mail counts as a
// failed alert here, as the monitor has always reported it.
class SmtpAlertMailer : public AlertMailer {
public:
    AlertMailResult send(const AlertMail& mail, std::stop_token stop) override;
};

// Reads the password a Password_n value refers to from the password vault.
PasswordLookup vaultPasswords(SettingsStore& settings);

} // namespace corvane
