#include "smtp_alert_mailer.h"

#include <optional>

#include "mail/mail_errors.h"
#include "mail/mail_message.h"
#include "mail/smtp_client.h"
#include "monitor/alert_settings.h"
#include "monitor/alert_validation.h"
#include "platform/password_vault.h"

namespace corvane {

namespace {
// Why a mail did not go out: the session's own reason when no server reply
// tells it (unreachable, no secure session, no reply in time), else the
// raised error's text (the message could not be composed), else the
// server's reply.
std::string reason(const SmtpClient& smtp, const std::string& raised) {
    if (!smtp.ErrorText().empty()) return smtp.ErrorText();
    if (!raised.empty()) return raised;
    return smtp.ReplyText();
}

void keepReply(AlertMailResult& r, const SmtpClient& smtp) {
    r.serverCode = smtp.ReplyCode();
    r.serverText = smtp.ReplyText();
}
} // namespace

namespace {
// What a server would refuse, found before the session opens: nothing of
// the mail, the login least of all, goes on the wire for it. The
// composition's own texts stand where it has one.
std::optional<std::string> refusedBeforeSending(const AlertMail& mail) {
    if (mail.userId.find('@') == std::string::npos) return "\"From\" address not complete.";
    if (mail.sendTo.empty()) return "\"SendTo\" field not specified.";
    AlertConfiguration c;
    c.smtpHost = mail.smtpHost;
    c.userId = mail.userId;
    c.sendTo = mail.sendTo;
    c.subject = mail.subject;
    c.message = mail.message;
    c.security = mail.security;
    if (auto problem = alertFieldProblem(c)) return problem->text + ". Nothing was sent.";
    return std::nullopt;
}
} // namespace

AlertMailResult sendAlertMail(const AlertMail& mail, std::stop_token stop) {
    const auto security = parseSecurity(mail.security);
    if (!security) return {AlertMailResult::Error, "Unknown security choice \"" + mail.security + "\"."};
    if (auto refused = refusedBeforeSending(mail)) return {AlertMailResult::Error, *refused};
    SmtpClient smtp;
    smtp.Security = *security;
    smtp.SendProgressStep = 2;
    smtp.TimeOut = mail.timeoutMs;
    smtp.SetStopToken(stop);
    smtp.Host = mail.smtpHost;
    smtp.Port = mail.smtpPort;
    smtp.UserName = mail.userId;
    smtp.PassWord = mail.password;

    MailMessage msg; // nothing carried over from an earlier mail
    msg.CharSet = "ISO-8859-1";
    msg.TextEncoding = te8Bit;
    msg.UserName = mail.userId;
    msg.From = mail.userId;
    msg.SendTo = mail.sendTo;
    msg.Subject = mail.subject;
    msg.Text.push_back(mail.message);

    AlertMailResult result;
    try {
        smtp.Connect();
        if (smtp.Failed()) {
            if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
            result.kind = AlertMailResult::NotConnected;
            result.replyText = reason(smtp, {});
            result.reasonInWords = !smtp.ErrorText().empty();
            keepReply(result, smtp);
            return result;
        }
        smtp.SendMessage(msg);
        // A refused step sets Failed without raising: the mail did not go out.
        keepReply(result, smtp);
        if (smtp.Failed()) {
            result.kind = AlertMailResult::Refused;
            result.replyText = smtp.ReplyText();
        }
    } catch (const ESmtpStopped&) {
        return {AlertMailResult::Stopped, {}};
    } catch (const std::exception& e) {
        if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
        return {AlertMailResult::Error, reason(smtp, e.what())};
    }
    // The reply is kept from before QUIT: a failing QUIT cannot undo a mail
    // the server has already handled.
    try {
        smtp.Quit();
    } catch (const ESmtpStopped& e) {
        result.quitFailure = e.what();
    } catch (const std::exception& e) {
        result.quitFailure = reason(smtp, e.what());
    }
    return result;
}

AlertMail mailOf(const AlertConfiguration& c) {
    AlertMail mail;
    mail.smtpHost = c.smtpHost;
    mail.smtpPort = c.smtpPort;
    mail.userId = c.userId;
    mail.password = c.password;
    mail.sendTo = c.sendTo;
    mail.subject = c.subject;
    mail.message = c.message;
    mail.security = c.security;
    return mail;
}

AlertMailResult SmtpAlertMailer::send(const AlertMail& mail, std::stop_token stop) {
    AlertMailResult result = sendAlertMail(mail, stop);
    if (stop.stop_requested()) return {AlertMailResult::Stopped, {}};
    if (!result.quitFailure.empty()) return {AlertMailResult::Error, result.quitFailure};
    return result;
}

PasswordLookup vaultPasswords(SettingsStore& settings) {
    return [&settings](const std::string& host, int configuration, const std::string& reference) {
        return PasswordVault(settings).load(host, configuration, reference);
    };
}

} // namespace corvane
