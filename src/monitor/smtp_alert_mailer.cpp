#include "smtp_alert_mailer.h"

#include "mail/mail_errors.h"
#include "mail/mox_msg.h"
#include "mail/mox_smtp.h"
#include "platform/password_vault.h"

namespace corvane {

AlertMailResult SmtpAlertMailer::send(const AlertMail& mail, std::stop_token stop) {
    TMoxSMTP smtp;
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
            return {AlertMailResult::NotConnected, smtp.ReplyText()};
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
    } catch (const std::exception&) {
        if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
        return {AlertMailResult::Error, smtp.ReplyText()};
    }
}

PasswordLookup vaultPasswords(SettingsStore& settings) {
    return [&settings](const std::string& host, int configuration, const std::string& reference) {
        return PasswordVault(settings).load(host, configuration, reference);
    };
}

} // namespace corvane
