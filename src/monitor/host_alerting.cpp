#include "host_alerting.h"

#include "monitor/monitor_lines.h"
#include "probes/address.h"

namespace corvane {

void HostAlerting::markHostStatus(Epoch epoch, std::stop_token stop, const std::string& host,
                                  bool succeeded) {
    processAlert(epoch, stop, host, succeeded);
    if (stop.stop_requested()) throw CheckAbandoned{};
    s_.tree.markHost(epoch, host, succeeded ? kIconAvailable : kIconNotAvailable);
}

void HostAlerting::processAlert(Epoch epoch, std::stop_token stop, const std::string& host,
                                bool succeeded) {
    if (succeeded) {
        s_.gate.apply(epoch, [&] { tally_.reset(host); });
        return;
    }
    // Failures of hosts without alert settings are not counted.
    if (!s_.settings || !s_.settings->keyExists(hostAlertKey(host))) return;
    int count = 0;
    if (!s_.gate.apply(epoch, [&] { count = tally_.add(host); })) throw CheckAbandoned{};
    if (count < threshold(host)) return;

    for (int n = 1; n <= 2; ++n) {
        if (stop.stop_requested()) throw CheckAbandoned{};
        const std::string userId = s_.settings->readString(hostAlertKey(host), "UserID_" + std::to_string(n));
        if (trimBlanks(userId).empty()) continue;
        if (!sendAlert(epoch, stop, host, n)) break;
    }
    s_.gate.apply(epoch, [&] { tally_.reset(host); });
}

int HostAlerting::threshold(const std::string& host) {
    for (const char* name : {"Failure_2", "Failure_1"}) {
        const std::string text = s_.settings->readString(hostAlertKey(host), name);
        if (!trimBlanks(text).empty()) return static_cast<int>(wholeNumber(trimBlanks(text)));
    }
    return 0;
}

bool HostAlerting::sendAlert(Epoch epoch, std::stop_token stop, const std::string& host, int n) {
    const SettingsKey key = hostAlertKey(host);
    const std::string suffix = "_" + std::to_string(n);
    auto value = [&](const char* name) { return s_.settings->readString(key, name + suffix); };

    AlertMailResult result;
    try {
        AlertMail mail;
        mail.smtpHost = value("SmtpHost");
        mail.smtpPort = value("SmtpPort");
        mail.userId = value("UserID");
        mail.sendTo = value("SendTo");
        const Stamp now(s_.clock.now());
        mail.subject = now.date + " " + now.time + " (" + host + ") " + value("Subject");
        mail.message = value("Message");
        mail.password = s_.passwords ? s_.passwords(host, n, value("Password")) : value("Password");
        if (s_.mailer) result = s_.mailer->send(mail, stop);
    } catch (const std::exception&) {
        result.kind = AlertMailResult::Error;
    }
    if (stop.stop_requested() || result.kind == AlertMailResult::Stopped) throw CheckAbandoned{};
    if (result.kind != AlertMailResult::Error) return true;

    const Stamp now(s_.clock.now());
    s_.sink.insertTimeOutLine(epoch, lines::mailFailure(now, result.replyText, host), false);
    s_.gate.apply(epoch, [&] { s_.log.write(lines::mailFailureLog(now, result.replyText, host)); });
    return false;
}

} // namespace corvane
