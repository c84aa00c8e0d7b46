// mail: sends one message the way the host options dialog's test button
// does, and prints the server's last reply.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stop_token>
#include <thread>
#include <unistd.h>

#include "cli_command.h"
#include "password_input.h"
#include "signal_stop.h"
#include "mail/mail_errors.h"
#include "mail/mail_util.h"
#include "mail/smtp_security.h"
#include "monitor/smtp_alert_mailer.h"
#include "platform/stop_wait.h"
#include "platform/terminal_text.h"

namespace corvane::cli {
namespace {

bool hasControl(const std::string& s, bool tabAllowed) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(tabAllowed && c == '\t')) || u == 0x7f) return true;
    }
    return false;
}

// The stored name of the --tls choice.
std::string securityOption(const Options& opt) {
    const std::string name = opt.value("tls", "none");
    if (!parseSecurity(name) || name.empty()) throw UsageError("--tls takes none, starttls or tls");
    return name;
}

// Every field is checked before the connection opens, so a bad argument
// never costs a greeting, an EHLO or a login.
void checkFields(const AlertMail& mail) {
    if (mail.smtpHost.empty() || hasControl(mail.smtpHost, false) || mail.smtpHost.find(' ') != std::string::npos)
        throw UsageError("--host must be a host name or dotted address");
    if (hasControl(mail.userId, false)) throw UsageError("--user holds a control character");
    if (mail.userId.find('@') == std::string::npos) throw UsageError("--user must be a full mail address");
    RefuseBadAddress("From", ExtractAddress(mail.userId));
    const auto recipients = SplitAddressList(mail.sendTo);
    if (recipients.empty()) throw UsageError("--to is required");
    for (const std::string& r : recipients) {
        if (r.empty()) throw UsageError("--to holds an empty address");
        if (hasControl(r, false) || r.find_first_of("<>") != std::string::npos)
            throw UsageError("--to holds an address with a control character or an angle bracket");
    }
    if (hasControl(mail.sendTo, false)) throw UsageError("--to holds a control character");
    if (hasControl(mail.subject, true)) throw UsageError("--subject holds a line break or control character");
    if (hasControl(mail.message, true)) throw UsageError("--message holds a line break or control character");
}

// The server's words are the server's: escaped before they reach the terminal.
void printReply(const AlertMailResult& r) {
    std::printf("Reply:%s Code:%s\n", terminalText(r.serverText).c_str(), terminalText(r.serverCode).c_str());
}

int runMail(const Args& args) {
    Options opt(args, {"host", "port", "user", "password-file", "to", "subject", "message", "timeout", "tls"});
    if (!opt.positional().empty()) throw UsageError("unexpected argument " + opt.positional()[0]);
    for (const char* required : {"host", "user", "to"})
        if (!opt.has(required)) throw UsageError(std::string("--") + required + " is required");
    const long port = opt.number("port", 25, 1, 65535);
    const long timeout = opt.number("timeout", 60000, 1, 3600000);

    SignalStop signals;
    AlertMail mail;
    mail.smtpHost = opt.value("host");
    mail.smtpPort = std::to_string(port);
    mail.security = securityOption(opt);
    mail.userId = opt.value("user");
    mail.timeoutMs = static_cast<std::uint32_t>(timeout);
    mail.sendTo = opt.value("to");
    mail.subject = opt.value("subject");
    mail.message = opt.value("message");
    mail.password = opt.has("password-file") ? readPassword(opt.value("password-file"), signals.token())
                                             : std::string();
    checkFields(mail);

    const AlertMailResult r = sendAlertMail(mail, signals.token());
    switch (r.kind) {
    case AlertMailResult::NotConnected:
        // Either may hold the peer's words (a reply, a certificate's names).
        if (r.reasonInWords)
            std::fprintf(stderr, "corvane-cli: %s\n", terminalText(r.replyText).c_str());
        else // the server refused a step: its reply says why
            printReply(r);
        return 1;
    case AlertMailResult::Stopped:
        throw ESmtpStopped();
    case AlertMailResult::Error:
        throw std::runtime_error(r.replyText);
    default:
        break;
    }
    printReply(r);
    if (!r.quitFailure.empty()) std::fprintf(stderr, "corvane-cli: %s\n", r.quitFailure.c_str()); // the mail was already handled
    return r.kind == AlertMailResult::Sent ? 0 : 1;
}

Registration mail({"mail",
                   "--host H --user U --to R [--port P] [--tls none|starttls|tls] [--password-file F] "
                   "[--subject S] [--message M] [--timeout MS] [-4|-6]",
                   "sends one test mail (login as U, From U; with --tls the server's certificate and name "
                   "are verified against the system's trust store) and prints \"Reply:<text> Code:<code>\"; "
                   "exit status 0 only when the server took the mail",
                   runMail, true});

} // namespace
} // namespace corvane::cli
