#include "host_alerting.h"

#include "monitor/alert_choices.h"
#include "monitor/monitor_lines.h"
#include "probes/address.h"

namespace corvane {

void HostAlerting::markHostStatus(Epoch epoch, std::stop_token stop, const std::string& host,
                                  bool succeeded) {
    processAlert(epoch, stop, host, succeeded);
    if (stop.stop_requested()) throw CheckAbandoned{};
    const std::string wanted = trimBlanks(host);
    const int count = s_.tree.nodeCount();
    for (int p = 1; p < count; ++p) {
        auto node = s_.tree.node(p);
        if (!node) break;
        if (node->level != 2 && node->icon != kIconDisabled && trimBlanks(node->text) == wanted)
            s_.tree.setIcon(epoch, p, succeeded ? kIconAvailable : kIconNotAvailable);
    }
}

void HostAlerting::processAlert(Epoch epoch, std::stop_token stop, const std::string& host,
                                bool succeeded) {
    if (succeeded) {
        bool recovered = false;
        s_.gate.apply(epoch, [&] {
            tally_.reset(host);
            recovered = pacing_.answered(host);
        });
        if (recovered && s_.settings && s_.settings->keyExists(hostAlertKey(host)) &&
            s_.settings->readString(hostAlertKey(host), kRecoveryMailValue) == "1")
            sendRound(epoch, stop, host, Kind::Recovery);
        return;
    }
    // Failures of hosts without alert settings are not counted.
    if (!s_.settings || !s_.settings->keyExists(hostAlertKey(host))) return;
    int count = 0;
    if (!s_.gate.apply(epoch, [&] { count = tally_.add(host); })) throw CheckAbandoned{};
    if (count < threshold(host)) return;

    if (!heldBack(host) && sendRound(epoch, stop, host, Kind::Alert)) {
        const SystemTime now = s_.clock.now();
        s_.gate.apply(epoch, [&] { pacing_.alerted(host, now); });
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

bool HostAlerting::heldBack(const std::string& host) {
    const std::string text = trimBlanks(s_.settings->readString(hostAlertKey(host), kMinIntervalValue));
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::chrono::minutes interval(std::stol(text));
    const auto last = pacing_.lastAlert(host);
    return interval.count() > 0 && last && s_.clock.now() - *last < interval;
}

bool HostAlerting::sendRound(Epoch epoch, std::stop_token stop, const std::string& host, Kind kind) {
    bool sent = false;
    for (int n = 1; n <= 2; ++n) {
        if (stop.stop_requested()) throw CheckAbandoned{};
        const std::string userId = s_.settings->readString(hostAlertKey(host), "UserID_" + std::to_string(n));
        if (trimBlanks(userId).empty()) continue;
        const Outcome outcome = sendMail(epoch, stop, host, n, kind);
        sent = sent || outcome == Outcome::Sent;
        if (outcome == Outcome::Ended) break;
    }
    return sent;
}

HostAlerting::Outcome HostAlerting::sendMail(Epoch epoch, std::stop_token stop, const std::string& host, int n,
                                             Kind kind) {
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
        mail.security = s_.settings->readString(key, securityValueName(n));
        const Stamp now(s_.clock.now());
        const std::string prefix = now.date + " " + now.time + " (" + host + ") ";
        if (kind == Kind::Alert) {
            mail.subject = prefix + value("Subject");
            mail.message = value("Message");
        } else {
            mail.subject = prefix + "answers again: " + value("Subject");
            mail.message = host + " answers again.";
        }
        mail.password = s_.passwords ? s_.passwords(host, n, value("Password")) : value("Password");
        if (s_.mailer) result = s_.mailer->send(mail, stop);
    } catch (const std::exception& e) {
        result = {AlertMailResult::Error, e.what()};
    }
    if (stop.stop_requested() || result.kind == AlertMailResult::Stopped) throw CheckAbandoned{};
    if (result.kind == AlertMailResult::Sent) return Outcome::Sent;

    // Never silent: a mail that did not go out is reported with its reason.
    const Stamp now(s_.clock.now());
    s_.sink.insertTimeOutLine(epoch, lines::mailFailure(now, result.replyText, host), false);
    s_.gate.apply(epoch, [&] { s_.log.write(lines::mailFailureLog(now, result.replyText, host)); });
    // A server that could not be reached leaves the other configuration
    // its chance; any other error ends the round.
    return result.kind == AlertMailResult::NotConnected ? Outcome::Reported : Outcome::Ended;
}

} // namespace corvane
