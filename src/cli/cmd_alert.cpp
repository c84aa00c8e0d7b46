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
#include "monitor/alert_channels.h"
#include "monitor/alert_command.h"
#include "monitor/alert_settings.h"
#include "monitor/desktop_notice.h"
#include "monitor/webhook_sender.h"
#include "monitor/alert_validation.h"
#include "mail/smtp_security.h"
#include "monitor/smtp_alert_mailer.h"
#include "monitor/stored_host_list.h"
#include "platform/settings_store.h"
#include "platform/terminal_text.h"

namespace corvane::cli {
namespace {

// The option that sets a box of a mail configuration.
const char* optionOf(AlertBox box) {
    switch (box) {
    case AlertBox::Failure: return "--threshold";
    case AlertBox::SmtpHost: return "--smtp-host";
    case AlertBox::SmtpPort: return "--smtp-port";
    case AlertBox::UserId: return "--user";
    case AlertBox::SendTo: return "--to";
    case AlertBox::Subject: return "--subject";
    case AlertBox::Message: return "--message";
    case AlertBox::Security: return "--security";
    case AlertBox::Webhook: return "webhook";
    case AlertBox::Program: return "command";
    }
    return "";
}

// The dialog's "Input error" for a problem of a mail configuration.
int inputError(const AlertProblem& problem) {
    if (problem.blank) std::fprintf(stderr, "Input error\ncorvane-cli: %s is blank\n", optionOf(problem.box));
    else std::fprintf(stderr, "Input error\ncorvane-cli: %s\n", terminalText(problem.text).c_str());
    return 1;
}

int configurationNumber(const std::string& text) {
    if (text != "1" && text != "2") throw UsageError("the alert configuration is 1 or 2");
    return text[0] - '0';
}

void showText(SettingsStore& store, const std::string& host, HostAlertSettings& alerts) {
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
        for (auto& [label, value] : rows) std::printf("  %-10s %s\n", label, terminalText(value, true).c_str());
    }
    const HostAlertChoices choices = alerts.choices();
    std::printf("recovery mail: %s\n", choices.recoveryMail ? "on" : "off");
    std::printf("minimum interval: %s\n",
                choices.minInterval.empty() ? "none" : (choices.minInterval + " minutes").c_str());
    const int t = alerts.exists() ? alerts.threshold() : 0;
    std::printf("threshold: %d\n", t > 0 ? t : 1);
    const HostChannels c = loadChannels(store, host);
    if (c.webhook.empty()) std::printf("webhook: off\n");
    else std::printf("webhook: %s (%s)\n", terminalText(c.webhook).c_str(), webhookFormatName(c.webhookFormat));
    std::string command;
    for (const std::string& a : c.command) command += (command.empty() ? "" : " ") + terminalText(a);
    std::printf("command: %s\n", c.command.empty() ? "off" : command.c_str());
    std::printf("notify: %s\n", c.notify ? "on" : "off");
}

void showJson(SettingsStore& store, const std::string& host, HostAlertSettings& alerts) {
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
    const HostChannels c = loadChannels(store, host);
    std::string command = "[";
    for (const std::string& a : c.command) command += (command.size() > 1 ? "," : "") + jsonString(a);
    command += "]";
    std::printf("],\"recovery_mail\":%s,\"min_interval\":%s,\"webhook\":%s,\"webhook_format\":\"%s\","
                "\"command\":%s,\"notify\":%s}\n",
                choices.recoveryMail ? "true" : "false", jsonString(choices.minInterval).c_str(),
                c.webhook.empty() ? "null" : jsonString(c.webhook).c_str(), webhookFormatName(c.webhookFormat),
                command.c_str(), c.notify ? "true" : "false");
}

int off(const std::string& host, const std::string& channel) {
    std::fprintf(stderr, "corvane-cli: the %s channel of %s is off\n", channel.c_str(), host.c_str());
    return 1;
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

    // A host configured from now on starts with the choices' defaults; a
    // key from before them keeps what it meant until a choice is set.
    const bool fresh = !alerts.exists();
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
            if (holdsControl(*field, false)) throw UsageError("a mail address or host holds a control character");
        for (const std::string* field : {&c.subject, &c.message})
            if (holdsControl(*field, true))
                throw UsageError("--subject and --message hold no line break or control character");
        // A blank box, and what a server would refuse, is refused here, not
        // at the first alert.
        if (auto problem = alertGroupProblem({.mail = c})) return inputError(*problem);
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
    if (recovery || interval || (fresh && alerts.exists())) {
        if (!anyOn(alerts)) {
            std::fprintf(stderr, "corvane-cli: %s has no alert configuration that is on\n", terminalText(host, true).c_str());
            return 1;
        }
        HostAlertChoices choices = fresh ? HostAlertChoices::defaults() : alerts.choices();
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
    // Both off and no other channel: the dialog's OK deletes the key.
    if (!anyOn(alerts) && !loadChannels(store, host).any()) alerts.remove();
    return 0;
}


// A key made by one of the commands below starts with the choices' defaults.
void keyMade(HostAlertSettings& alerts, bool fresh) {
    if (fresh) alerts.saveChoices(HostAlertChoices::defaults());
}

// alert HOST threshold T: the failure count that makes the host "down", for
// every channel (both Failure values, as the dialog keeps them equal).
int setThreshold(SettingsStore& store, const std::string& host, const std::vector<std::string>& pos) {
    if (pos.size() != 3) throw UsageError("threshold takes one number");
    const std::string& t = pos[2];
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("the threshold is up to four digits");
    HostAlertSettings alerts(store, host);
    const bool fresh = !alerts.exists();
    store.writeValues(hostAlertKey(host), {{"Failure_1", t}, {"Failure_2", t}});
    keyMade(alerts, fresh);
    return 0;
}

int setWebhook(SettingsStore& store, const std::string& host, const Options& opt) {
    const auto& pos = opt.positional();
    if (pos.size() != 3) throw UsageError("webhook takes a URL or off");
    HostAlertSettings alerts(store, host);
    HostChannels c = loadChannels(store, host);
    if (pos[2] == "off") {
        if (opt.has("format")) throw UsageError("--format goes with a URL");
        c.webhook.clear();
    } else {
        if (auto problem = alertGroupProblem({.webhook = pos[2]})) throw UsageError(problem->reason);
        const auto format = parseWebhookFormat(opt.value("format", "json"));
        if (!format || opt.value("format", "json").empty()) throw UsageError("--format takes json, ntfy or slack");
        c.webhook = pos[2];
        c.webhookFormat = *format;
    }
    const bool fresh = !alerts.exists();
    if (fresh && !c.any()) return 0;
    saveChannels(store, host, c);
    keyMade(alerts, fresh);
    return 0;
}

// alert HOST command PROGRAM [ARG...]: taken word for word from the
// command line (options included), never through a shell.
int setCommand(SettingsStore& store, const std::string& host, const std::vector<std::string>& argv) {
    if (argv.empty()) throw UsageError("command takes a program and its arguments, or off");
    HostAlertSettings alerts(store, host);
    HostChannels c = loadChannels(store, host);
    if (argv.size() == 1 && argv[0] == "off") {
        c.command.clear();
    } else {
        if (auto problem = alertGroupProblem({.program = argv})) throw UsageError(problem->reason);
        c.command = argv;
    }
    const bool fresh = !alerts.exists();
    if (fresh && !c.any()) return 0;
    saveChannels(store, host, c);
    keyMade(alerts, fresh);
    return 0;
}

int setNotify(SettingsStore& store, const std::string& host, const std::vector<std::string>& pos) {
    if (pos.size() != 3 || (pos[2] != "on" && pos[2] != "off")) throw UsageError("notify takes on or off");
    HostAlertSettings alerts(store, host);
    HostChannels c = loadChannels(store, host);
    c.notify = pos[2] == "on";
    const bool fresh = !alerts.exists();
    if (fresh && !c.any()) return 0;
    saveChannels(store, host, c);
    keyMade(alerts, fresh);
    return 0;
}

// alert HOST test webhook|command|notify: a "down" notice of the test
// through that one channel; prints "Delivered" or the reason.
int testChannel(SettingsStore& store, const std::string& host, const std::string& channel) {
    const HostChannels c = loadChannels(store, host);
    AlertNotice notice{host, AlertNotice::State::Down, "test notice", std::chrono::system_clock::now(), 0};
    SignalStop signals;
    ChannelResult r;
    if (channel == "webhook") {
        if (c.webhook.empty()) return off(host, channel);
        r = postWebhook(c.webhook, c.webhookFormat, notice, signals.token());
    } else if (channel == "command") {
        if (c.command.empty()) return off(host, channel);
        r = runAlertCommand(c.command, notice, signals.token());
    } else {
        r = showDesktopNotice(notice, signals.token()).result;
    }
    if (r.kind == ChannelResult::Delivered) {
        std::printf("Delivered\n");
        return 0;
    }
    if (r.kind == ChannelResult::Failed) std::fprintf(stderr, "corvane-cli: %s\n", terminalText(r.reason).c_str());
    return 1;
}

// The dialog's test button: the subject as typed, one body line; prints the
// server's last reply to the mail as "Reply:<text> Code:<code>".
int test(SettingsStore& store, const std::string& host, const Options& opt) {
    const auto& pos = opt.positional();
    if (pos.size() != 3) throw UsageError("test takes 1, 2, webhook, command or notify");
    if (pos[2] == "webhook" || pos[2] == "command" || pos[2] == "notify") return testChannel(store, host, pos[2]);
    const int n = configurationNumber(pos[2]);
    AlertConfiguration c;
    if (!HostAlertSettings(store, host).load(n, c)) {
        std::fprintf(stderr, "corvane-cli: alert %d of %s is off\n", n, terminalText(host, true).c_str());
        return 1;
    }
    // As the dialog's test button: a blank box stops it; the mail's own
    // check names what a server would refuse.
    if (auto problem = alertGroupProblem({.mail = c}); problem && problem->blank) return inputError(*problem);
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
    // "command" takes the rest of the line word for word, options included.
    if (args.size() >= 2 && args[1] == "command") {
        SettingsStore store;
        auto host = StoredHostList(store).find(args[0]);
        if (!host) {
            std::fprintf(stderr, "corvane-cli: %s is not in the host list\n", args[0].c_str());
            return 1;
        }
        return setCommand(store, *host, std::vector<std::string>(args.begin() + 2, args.end()));
    }
    Options opt(args,
                {"threshold", "smtp-host", "smtp-port", "security", "user", "to", "subject", "message",
                 "password-file", "recovery-mail", "min-interval", "format"},
                {"json"});
    const auto& pos = opt.positional();
    if (pos.size() < 2) throw UsageError("expected a host and show, set, clear, test, threshold, webhook, command or notify");
    const std::string& verb = pos[1];
    if (verb != "show" && verb != "set" && verb != "clear" && verb != "test" && verb != "threshold" &&
        verb != "webhook" && verb != "notify")
        throw UsageError("unknown alert command " + verb);
    if (opt.has("format") && verb != "webhook") throw UsageError("--format goes with webhook");
    if (verb != "set" && verb != "webhook" && args.size() != pos.size() + (opt.has("json") ? 1 : 0))
        throw UsageError(verb + " takes no field options");
    if (opt.has("json") && verb != "show") throw UsageError("--json goes with show");

    // show and test only read the store.
    SettingsStore store(SettingsStore::defaultPath(),
                        verb == "show" || verb == "test" ? SqliteAccess::Read : SqliteAccess::Write);
    auto host = StoredHostList(store).find(pos[0]);
    if (!host) {
        std::fprintf(stderr, "corvane-cli: %s is not in the host list\n", terminalText(pos[0], true).c_str());
        return 1;
    }
    if (verb == "show") {
        if (pos.size() != 2) throw UsageError("show takes no more arguments");
        HostAlertSettings alerts(store, *host);
        if (opt.has("json")) showJson(store, *host, alerts);
        else showText(store, *host, alerts);
        return 0;
    }
    if (verb == "set") return set(store, *host, opt);
    if (verb == "threshold") return setThreshold(store, *host, pos);
    if (verb == "webhook") return setWebhook(store, *host, opt);
    if (verb == "notify") return setNotify(store, *host, pos);
    if (verb == "clear") return clear(store, *host, opt);
    return test(store, *host, opt);
}

Registration alert({"alert",
                    "HOST show [--json] | HOST set N [--threshold T] [--smtp-host H] [--smtp-port P] "
                    "[--security none|starttls|tls] [--user U] [--to R] [--subject S] [--message M] "
                    "[--password-file F|-] | HOST set [N] [--recovery-mail on|off] [--min-interval MIN] | "
                    "HOST clear [N] | HOST test N|webhook|command|notify [-4|-6] | HOST threshold T | "
                    "HOST webhook URL [--format json|ntfy|slack] | HOST webhook off | "
                    "HOST command PROGRAM [ARG...] | HOST command off | HOST notify on|off",
                    "a host's alert configurations 1 and 2 as the host options dialog keeps them; the password "
                    "is the first line of F (\"-\": standard input), never an argument; \"Input error\" for a "
                    "blank field; test sends the dialog's test mail and prints \"Reply:<text> Code:<code>\", or a test "
                    "notice through one channel; the program runs without a shell, with CORVANE_HOST, "
                    "CORVANE_STATE (down|up), CORVANE_REASON and CORVANE_TIME in its environment",
                    runAlert, true});

} // namespace
} // namespace corvane::cli
