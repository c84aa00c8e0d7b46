#include "host_alerting.h"

#include "monitor/alert_choices.h"
#include "monitor/alert_settings.h"
#include "monitor/monitor_lines.h"
#include "monitor/smtp_alert_mailer.h"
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
        bool recovered = false;
        s_.gate.apply(epoch, [&] {
            tally_.reset(host);
            recovered = pacing_.answered(host);
        });
        if (recovered && s_.settings && HostAlertSettings(*s_.settings, host).exists() &&
            HostAlertSettings(*s_.settings, host).choices().recoveryMail)
            sendRound(epoch, stop, host, Kind::Recovery);
        return;
    }
    // Failures of hosts without alert settings are not counted.
    if (!s_.settings || !HostAlertSettings(*s_.settings, host).exists()) return;
    int count = 0;
    if (!s_.gate.apply(epoch, [&] { count = tally_.add(host); })) throw CheckAbandoned{};
    if (count < threshold(host)) return;

    if (!heldBack(host) && sendRound(epoch, stop, host, Kind::Alert)) {
        const SystemTime now = s_.clock.now();
        s_.gate.apply(epoch, [&] { pacing_.alerted(host, now); });
    }
    s_.gate.apply(epoch, [&] { tally_.reset(host); });
}

int HostAlerting::threshold(const std::string& host) { return HostAlertSettings(*s_.settings, host).threshold(); }

bool HostAlerting::heldBack(const std::string& host) {
    const std::string text = trimBlanks(HostAlertSettings(*s_.settings, host).choices().minInterval);
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::chrono::minutes interval(std::stol(text));
    const auto last = pacing_.lastAlert(host);
    return interval.count() > 0 && last && s_.clock.now() - *last < interval;
}

bool HostAlerting::sendRound(Epoch epoch, std::stop_token stop, const std::string& host, Kind kind) {
    bool sent = false;
    for (int n = 1; n <= 2; ++n) {
        if (stop.stop_requested()) throw CheckAbandoned{};
        if (!HostAlertSettings(*s_.settings, host).isOn(n)) continue;
        const Outcome outcome = sendMail(epoch, stop, host, n, kind);
        sent = sent || outcome == Outcome::Sent;
        if (outcome == Outcome::Ended) break;
    }
    return sent;
}

HostAlerting::Outcome HostAlerting::sendMail(Epoch epoch, std::stop_token stop, const std::string& host, int n,
                                             Kind kind) {
    AlertMailResult result;
    try {
        const AlertConfiguration c = HostAlertSettings(*s_.settings, host).stored(n);
        AlertMail mail = mailOf(c);
        const Stamp now(s_.clock.now());
        const std::string prefix = now.date + " " + now.time + " (" + host + ") ";
        if (kind == Kind::Alert) {
            mail.subject = prefix + c.subject;
            mail.message = c.message;
        } else {
            mail.subject = prefix + "answers again: " + c.subject;
            mail.message = host + " answers again.";
        }
        mail.password = s_.passwords ? s_.passwords(host, n, c.password) : c.password;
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
    // A server that could not be reached or refused the mail leaves the
    // other configuration its chance (a second relay is there for exactly
    // that); an error of the configuration itself ends the round.
    return result.kind == AlertMailResult::NotConnected || result.kind == AlertMailResult::Refused
               ? Outcome::Reported
               : Outcome::Ended;
}

} // namespace corvane
