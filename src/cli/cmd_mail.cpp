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
#include "mail/mox_smtp.h"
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

TSmtpSecurity securityOption(const Options& opt) {
    const std::string name = opt.value("tls", "none");
    auto security = parseSecurity(name);
    if (!security || name.empty()) throw UsageError("--tls takes none, starttls or tls");
    return *security;
}

// Every field is checked before the connection opens, so a bad argument
// never costs a greeting, an EHLO or a login.
void checkFields(const TMoxSMTP& smtp, const TMoxMsg& msg) {
    if (smtp.Host.empty() || hasControl(smtp.Host, false) || smtp.Host.find(' ') != std::string::npos)
        throw UsageError("--host must be a host name or dotted address");
    if (hasControl(smtp.UserName, false)) throw UsageError("--user holds a control character");
    if (msg.From.find('@') == std::string::npos) throw UsageError("--user must be a full mail address");
    RefuseBadAddress("From", ExtractAddress(msg.From));
    const auto recipients = SplitAddressList(msg.SendTo);
    if (recipients.empty()) throw UsageError("--to is required");
    for (const std::string& r : recipients) {
        if (r.empty()) throw UsageError("--to holds an empty address");
        if (hasControl(r, false) || r.find_first_of("<>") != std::string::npos)
            throw UsageError("--to holds an address with a control character or an angle bracket");
    }
    if (hasControl(msg.SendTo, false)) throw UsageError("--to holds a control character");
    if (hasControl(msg.Subject, true)) throw UsageError("--subject holds a line break or control character");
    for (const std::string& line : msg.Text)
        if (hasControl(line, true)) throw UsageError("--message holds a line break or control character");
}

// The server's words are the server's: escaped before they reach the terminal.
void printReply(const TMoxSMTP& smtp) {
    std::printf("Reply:%s Code:%s\n", terminalText(smtp.ReplyText()).c_str(), terminalText(smtp.ReplyCode()).c_str());
}

int runMail(const Args& args) {
    Options opt(args, {"host", "port", "user", "password-file", "to", "subject", "message", "timeout", "tls"});
    if (!opt.positional().empty()) throw UsageError("unexpected argument " + opt.positional()[0]);
    for (const char* required : {"host", "user", "to"})
        if (!opt.has(required)) throw UsageError(std::string("--") + required + " is required");
    const long port = opt.number("port", 25, 1, 65535);
    const long timeout = opt.number("timeout", 60000, 1, 3600000);
    const TSmtpSecurity security = securityOption(opt);

    SignalStop signals;
    TMoxSMTP smtp;
    smtp.Host = opt.value("host");
    smtp.Port = std::to_string(port);
    smtp.Security = security;
    smtp.UserName = opt.value("user");
    smtp.SendProgressStep = 2;
    smtp.TimeOut = static_cast<std::uint32_t>(timeout);
    smtp.SetStopToken(signals.token());

    TMoxMsg msg;
    msg.CharSet = "ISO-8859-1";
    msg.TextEncoding = te8Bit;
    msg.UserName = smtp.UserName;
    msg.From = smtp.UserName;
    msg.SendTo = opt.value("to");
    msg.Subject = opt.value("subject");
    msg.Text.push_back(opt.value("message"));

    smtp.PassWord = opt.has("password-file") ? readPassword(opt.value("password-file"), signals.token())
                                             : std::string();
    checkFields(smtp, msg);

    smtp.Connect();
    if (smtp.Failed()) {
        // Either may hold the peer's words (a reply, a certificate's names).
        if (!smtp.ErrorText().empty())
            std::fprintf(stderr, "corvane-cli: %s\n", terminalText(smtp.ErrorText()).c_str());
        else // the server refused a step: its reply says why
            printReply(smtp);
        return 1;
    }
    smtp.SendMessage(msg);
    printReply(smtp);
    const bool taken = !smtp.Failed();
    try {
        smtp.Quit();
    } catch (const EMailError& e) {
        std::fprintf(stderr, "corvane-cli: %s\n", e.what()); // the mail was already handled
    }
    return taken ? 0 : 1;
}

Registration mail({"mail",
                   "--host H --user U --to R [--port P] [--tls none|starttls|tls] [--password-file F] "
                   "[--subject S] [--message M] [--timeout MS]",
                   "sends one test mail (login as U, From U; with --tls the server's certificate and name "
                   "are verified against the system's trust store) and prints \"Reply:<text> Code:<code>\"; "
                   "exit status 0 only when the server took the mail",
                   runMail});

} // namespace
} // namespace corvane::cli
