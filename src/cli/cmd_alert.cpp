// alert: a host's two alert configurations from the terminal, kept where
// the host options dialog keeps them (the host's alert key, the password in
// the password vault), checked as the dialog checks them ("Input error"),
// and the dialog's test mail.
#include <cstdio>
#include <optional>

#include "cli_command.h"
#include "platform/json_text.h"
#include "password_input.h"
#include "signal_stop.h"
#include "monitor/alert_settings.h"
#include "monitor/alert_validation.h"
#include "mail/smtp_security.h"
#include "monitor/smtp_alert_mailer.h"
#include "monitor/stored_host_list.h"
#include "platform/settings_store.h"
#include "platform/terminal_text.h"
#include "probes/address.h"

namespace corvane::cli {
namespace {

bool blank(const std::string& s) { return trimBlanks(s).empty() || s.find_first_not_of(" \t") == std::string::npos; }

bool hasControl(const std::string& s, bool tabAllowed) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(tabAllowed && c == '\t')) || u == 0x7f) return true;
    }
    return false;
}

// The dialog's check of a group: the first blank box, in the dialog's order,
// is named; the password may be empty.
std::optional<std::string> firstBlank(const AlertConfiguration& c) {
    const std::pair<const char*, const std::string*> boxes[] = {
        {"--threshold", &c.failure}, {"--smtp-host", &c.smtpHost}, {"--smtp-port", &c.smtpPort},
        {"--user", &c.userId},       {"--to", &c.sendTo},          {"--subject", &c.subject},
        {"--message", &c.message}};
    for (auto& [option, text] : boxes)
        if (blank(*text)) return option;
    return std::nullopt;
}

int configurationNumber(const std::string& text) {
    if (text != "1" && text != "2") throw UsageError("the alert configuration is 1 or 2");
    return text[0] - '0';
}

void showText(HostAlertSettings& alerts) {
    for (int n = 1; n <= 2; ++n) {
        AlertConfiguration c;
        if (!alerts.load(n, c)) {
            std::printf("alert %d: off\n", n);
            continue;
        }
        std::printf("alert %d: on\n", n);
        const std::pair<const char*, std::string> rows[] = {
            {"threshold", c.failure}, {"smtp host", c.smtpHost}, {"smtp port", c.smtpPort},
            {"security", c.security.empty() ? "none" : c.security}, {"user", c.userId}, {"send to", c.sendTo},
            {"password", c.password.empty() ? "none" : "stored"}, {"subject", c.subject}, {"message", c.message}};
        for (auto& [label, value] : rows) std::printf("  %-10s %s\n", label, value.c_str());
    }
    const HostAlertChoices choices = alerts.choices();
    std::printf("recovery mail: %s\n", choices.recoveryMail ? "on" : "off");
    std::printf("minimum interval: %s\n",
                choices.minInterval.empty() ? "none" : (choices.minInterval + " minutes").c_str());
}

void showJson(const std::string& host, HostAlertSettings& alerts) {
    std::printf("{\"host\":%s,\"configurations\":[", jsonString(host).c_str());
    for (int n = 1; n <= 2; ++n) {
        AlertConfiguration c;
        const bool on = alerts.load(n, c);
        std::printf("%s{\"n\":%d,\"on\":%s", n > 1 ? "," : "", n, on ? "true" : "false");
        if (on)
            std::printf(",\"threshold\":%s,\"smtp_host\":%s,\"smtp_port\":%s,\"security\":%s,\"user\":%s,"
                        "\"send_to\":%s,\"password_stored\":%s,\"subject\":%s,\"message\":%s",
                        jsonString(c.failure).c_str(), jsonString(c.smtpHost).c_str(), jsonString(c.smtpPort).c_str(),
                        jsonString(c.security.empty() ? "none" : c.security).c_str(), jsonString(c.userId).c_str(),
                        jsonString(c.sendTo).c_str(), c.password.empty() ? "false" : "true",
                        jsonString(c.subject).c_str(), jsonString(c.message).c_str());
        std::printf("}");
    }
    const HostAlertChoices choices = alerts.choices();
    std::printf("],\"recovery_mail\":%s,\"min_interval\":%s}\n", choices.recoveryMail ? "true" : "false",
                jsonString(choices.minInterval).c_str());
}

bool anyOn(HostAlertSettings& alerts) {
    AlertConfiguration c;
    return alerts.load(1, c) || alerts.load(2, c);
}

int set(SettingsStore& store, const std::string& host, const Options& opt) {
    const auto& pos = opt.positional();
    HostAlertSettings alerts(store, host);
    const bool fields = opt.has("threshold") || opt.has("smtp-host") || opt.has("smtp-port") || opt.has("security") ||
                        opt.has("user") || opt.has("to") || opt.has("subject") || opt.has("message") ||
                        opt.has("password-file");
    if (pos.size() > 3) throw UsageError("unexpected argument " + pos[3]);
    if (fields && pos.size() != 3) throw UsageError("set takes the configuration, 1 or 2, before its fields");
    if (!fields && !opt.has("recovery-mail") && !opt.has("min-interval")) throw UsageError("nothing to set");

    // Every value is checked before anything is written.
    std::optional<bool> recovery;
    if (opt.has("recovery-mail")) {
        const std::string v = opt.value("recovery-mail");
        if (v != "on" && v != "off") throw UsageError("--recovery-mail takes on or off");
        recovery = v == "on";
    }
    std::optional<std::string> interval;
    if (opt.has("min-interval")) interval = std::to_string(parseNumber(opt.value("min-interval"), 0, 9999, "--min-interval"));

    if (fields) {
        const int n = configurationNumber(pos[2]);
        AlertConfiguration c;
        if (!alerts.load(n, c)) {
            c = AlertConfiguration{};
            c.smtpPort = "25"; // the dialog's default
        }
        if (opt.has("threshold")) {
            const std::string t = opt.value("threshold");
            if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos)
                throw UsageError("--threshold takes up to four digits");
            c.failure = t;
        }
        if (opt.has("smtp-host")) c.smtpHost = opt.value("smtp-host");
        if (opt.has("smtp-port")) c.smtpPort = std::to_string(parseNumber(opt.value("smtp-port"), 1, 65535, "--smtp-port"));
        if (opt.has("security")) {
            const std::string s = opt.value("security");
            if (s.empty() || !parseSecurity(s)) throw UsageError("--security takes none, starttls or tls");
            c.security = s;
        }
        if (opt.has("user")) {
            c.userId = opt.value("user");
            c.sendTo = c.userId; // the dialog's UserID box fills Send To; --to may say otherwise
        }
        if (opt.has("to")) c.sendTo = opt.value("to");
        if (opt.has("subject")) c.subject = opt.value("subject");
        if (opt.has("message")) c.message = opt.value("message");
        for (const std::string* field : {&c.smtpHost, &c.userId, &c.sendTo})
            if (hasControl(*field, false)) throw UsageError("a mail address or host holds a control character");
        for (const std::string* field : {&c.subject, &c.message})
            if (hasControl(*field, true)) throw UsageError("--subject and --message hold no line break or control character");
        if (auto missing = firstBlank(c)) {
            std::fprintf(stderr, "Input error\ncorvane-cli: %s is blank\n", missing->c_str());
            return 1;
        }
        // What a server would refuse is refused here, not at the first alert.
        if (auto problem = alertFieldProblem(c)) {
            std::fprintf(stderr, "Input error\ncorvane-cli: %s\n", terminalText(problem->text).c_str());
            return 1;
        }
        if (opt.has("password-file")) {
            SignalStop signals;
            c.password = readPassword(opt.value("password-file"), signals.token());
        }
        alerts.save(n, c);
        // The dialog keeps the two thresholds equal.
        AlertConfiguration other;
        if (alerts.load(3 - n, other) && other.failure != c.failure) {
            other.failure = c.failure;
            alerts.save(3 - n, other);
        }
    }
    if (recovery || interval) {
        if (!anyOn(alerts)) {
            std::fprintf(stderr, "corvane-cli: %s has no alert configuration that is on\n", host.c_str());
            return 1;
        }
        HostAlertChoices choices = alerts.choices();
        if (recovery) choices.recoveryMail = *recovery;
        if (interval) choices.minInterval = *interval;
        alerts.saveChoices(choices);
    }
    return 0;
}

int clear(SettingsStore& store, const std::string& host, const Options& opt) {
    const auto& pos = opt.positional();
    HostAlertSettings alerts(store, host);
    if (pos.size() == 2) {
        alerts.remove();
        return 0;
    }
    if (pos.size() != 3) throw UsageError("clear takes at most the configuration, 1 or 2");
    alerts.clear(configurationNumber(pos[2]));
    // Both off: the dialog's OK deletes the key.
    if (!anyOn(alerts)) alerts.remove();
    return 0;
}

// The dialog's test button: the subject as typed, one body line; prints the
// server's last reply to the mail as "Reply:<text> Code:<code>".
int test(SettingsStore& store, const std::string& host, const Options& opt) {
    const auto& pos = opt.positional();
    if (pos.size() != 3) throw UsageError("test takes the configuration, 1 or 2");
    const int n = configurationNumber(pos[2]);
    AlertConfiguration c;
    if (!HostAlertSettings(store, host).load(n, c)) {
        std::fprintf(stderr, "corvane-cli: alert %d of %s is off\n", n, host.c_str());
        return 1;
    }
    if (auto missing = firstBlank(c)) {
        std::fprintf(stderr, "Input error\ncorvane-cli: %s is blank\n", missing->c_str());
        return 1;
    }
    SignalStop signals;
    const AlertMailResult r = sendAlertMail(mailOf(c), signals.token());
    switch (r.kind) {
    case AlertMailResult::NotConnected:
        if (r.reasonInWords)
            std::fprintf(stderr, "corvane-cli: %s\n", terminalText(r.replyText).c_str());
        else
            std::fprintf(stderr, "Reply:%s Code:%s\n", terminalText(r.serverText).c_str(),
                         terminalText(r.serverCode).c_str());
        return 1;
    case AlertMailResult::Stopped:
        return 1;
    case AlertMailResult::Error:
        throw std::runtime_error(r.replyText);
    default:
        break;
    }
    // The server's words are the server's: escaped for the terminal. A
    // failed QUIT changes nothing: the mail was already handled.
    std::printf("Reply:%s Code:%s\n", terminalText(r.serverText).c_str(), terminalText(r.serverCode).c_str());
    return r.kind == AlertMailResult::Sent ? 0 : 1;
}

int runAlert(const Args& args) {
    Options opt(args,
                {"threshold", "smtp-host", "smtp-port", "security", "user", "to", "subject", "message",
                 "password-file", "recovery-mail", "min-interval"},
                {"json"});
    const auto& pos = opt.positional();
    if (pos.size() < 2) throw UsageError("expected a host and show, set, clear or test");
    const std::string& verb = pos[1];
    if (verb != "show" && verb != "set" && verb != "clear" && verb != "test")
        throw UsageError("unknown alert command " + verb);
    if (verb != "set" && args.size() != pos.size() + (opt.has("json") ? 1 : 0))
        throw UsageError(verb + " takes no field options");
    if (opt.has("json") && verb != "show") throw UsageError("--json goes with show");

    SettingsStore store;
    auto host = StoredHostList(store).find(pos[0]);
    if (!host) {
        std::fprintf(stderr, "corvane-cli: %s is not in the host list\n", pos[0].c_str());
        return 1;
    }
    if (verb == "show") {
        if (pos.size() != 2) throw UsageError("show takes no more arguments");
        HostAlertSettings alerts(store, *host);
        if (opt.has("json")) showJson(*host, alerts);
        else showText(alerts);
        return 0;
    }
    if (verb == "set") return set(store, *host, opt);
    if (verb == "clear") return clear(store, *host, opt);
    return test(store, *host, opt);
}

Registration alert({"alert",
                    "HOST show [--json] | HOST set N [--threshold T] [--smtp-host H] [--smtp-port P] "
                    "[--security none|starttls|tls] [--user U] [--to R] [--subject S] [--message M] "
                    "[--password-file F|-] | HOST set [N] [--recovery-mail on|off] [--min-interval MIN] | "
                    "HOST clear [N] | HOST test N",
                    "a host's alert configurations 1 and 2 as the host options dialog keeps them; the password "
                    "is the first line of F (\"-\": standard input), never an argument; \"Input error\" for a "
                    "blank field; test sends the dialog's test mail and prints \"Reply:<text> Code:<code>\"",
                    runAlert});

} // namespace
} // namespace corvane::cli
