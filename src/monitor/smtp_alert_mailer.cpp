#include "smtp_alert_mailer.h"

#include "mail/mail_errors.h"
#include "mail/mox_msg.h"
#include "mail/mox_smtp.h"
#include "platform/password_vault.h"

namespace corvane {

namespace {
// Why a mail did not go out: the session's own reason when no server reply
// tells it (unreachable, no secure session, no reply in time), else the
// raised error's text (the message could not be composed), else the
// server's reply.
std::string reason(const TMoxSMTP& smtp, const std::string& raised) {
    if (!smtp.ErrorText().empty()) return smtp.ErrorText();
    if (!raised.empty()) return raised;
    return smtp.ReplyText();
}
} // namespace

AlertMailResult SmtpAlertMailer::send(const AlertMail& mail, std::stop_token stop) {
    TMoxSMTP smtp;
    const auto security = parseSecurity(mail.security);
    if (!security) return {AlertMailResult::Error, "Unknown security choice \"" + mail.security + "\"."};
    smtp.Security = *security;
    smtp.SendProgressStep = 2;
    smtp.TimeOut = 60000;
    smtp.SetStopToken(stop);
    smtp.Host = mail.smtpHost;
    smtp.Port = mail.smtpPort;
    smtp.UserName = mail.userId;
    smtp.PassWord = mail.password;

    TMoxMsg msg; // nothing carried over from an earlier mail
    msg.CharSet = "ISO-8859-1";
    msg.TextEncoding = te8Bit;
    msg.UserName = mail.userId;
    msg.From = mail.userId;
    msg.SendTo = mail.sendTo;
    msg.Subject = mail.subject;
    msg.Text.push_back(mail.message);

    try {
        smtp.Connect();
        if (smtp.Failed()) {
            if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
            return {AlertMailResult::NotConnected, reason(smtp, {})};
        }
        smtp.SendMessage(msg);
        // A refused step sets Failed without raising; the mail did not go
        // out, so it is an error like a raised one, not a quiet success.
        const bool refused = smtp.Failed();
        smtp.Quit();
        if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
        return {refused ? AlertMailResult::Error : AlertMailResult::Sent, smtp.ReplyText()};
    } catch (const ESmtpStopped&) {
        return {AlertMailResult::Stopped, {}};
    } catch (const std::exception& e) {
        if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
        return {AlertMailResult::Error, reason(smtp, e.what())};
    }
}

PasswordLookup vaultPasswords(SettingsStore& settings) {
    return [&settings](const std::string& host, int configuration, const std::string& reference) {
        return PasswordVault(settings).load(host, configuration, reference);
    };
}

} // namespace corvane
