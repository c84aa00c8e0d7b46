// mail: sends one message the way the host options dialog's test button
// does, and prints the server's last reply.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <stop_token>
#include <thread>

#include "cli_command.h"
#include "signal_stop.h"
#include "mail/mail_errors.h"
#include "mail/mox_smtp.h"
#include "platform/terminal_text.h"

namespace corvane::cli {
namespace {

// The first line of the file; the password never goes to the terminal.
std::string readPassword(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the password file " + path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// The server's words are the server's: escaped before they reach the terminal.
void printReply(const TMoxSMTP& smtp) {
    std::printf("Reply:%s Code:%s\n", terminalText(smtp.ReplyText()).c_str(), terminalText(smtp.ReplyCode()).c_str());
}

int runMail(const Args& args) {
    Options opt(args, {"host", "port", "user", "password-file", "to", "subject", "message", "timeout"});
    if (!opt.positional().empty()) throw UsageError("unexpected argument " + opt.positional()[0]);
    for (const char* required : {"host", "user", "to"})
        if (!opt.has(required)) throw UsageError(std::string("--") + required + " is required");
    const long port = opt.number("port", 25, 1, 65535);
    const long timeout = opt.number("timeout", 60000, 1, 3600000);

    SignalStop signals;
    TMoxSMTP smtp;
    smtp.Host = opt.value("host");
    smtp.Port = std::to_string(port);
    smtp.UserName = opt.value("user");
    smtp.PassWord = opt.has("password-file") ? readPassword(opt.value("password-file")) : std::string();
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

    smtp.Connect();
    if (smtp.Failed()) {
        if (smtp.ReplyCode().empty())
            std::fprintf(stderr, "corvane-cli: cannot connect to %s port %ld\n", smtp.Host.c_str(), port);
        else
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
                   "--host H --user U --to R [--port P] [--password-file F] [--subject S] [--message M] [--timeout MS]",
                   "sends one test mail (AUTH LOGIN as U, From U) and prints \"Reply:<text> Code:<code>\"; "
                   "exit status 0 only when the server took the mail",
                   runMail});

} // namespace
} // namespace corvane::cli
