#include "host_alerting.h"

#include <system_error>

#include "monitor/alert_channels.h"
#include "monitor/alert_choices.h"
#include "monitor/alert_command.h"
#include "monitor/alert_settings.h"
#include "monitor/channel_deadline.h"
#include "monitor/desktop_notice.h"
#include "monitor/host_parents.h"
#include "monitor/monitor_lines.h"
#include "monitor/smtp_alert_mailer.h"
#include "monitor/webhook_sender.h"
#include "probes/address.h"

namespace corvane {

HostAlerting::HostAlerting(const MonitorServices& services)
    : s_(services), worker_([this](const AlertNotice& n, std::stop_token stop) { deliver(n, stop); }, s_.gate) {}

void HostAlerting::markHostStatus(Epoch epoch, std::stop_token stop, const std::string& host, bool succeeded,
                                  const std::string& reason) {
    processAlert(epoch, stop, host, succeeded, reason);
    if (stop.stop_requested()) throw CheckAbandoned{};
    s_.tree.markHost(epoch, host, succeeded ? kIconAvailable : kIconNotAvailable);
}

void HostAlerting::processAlert(Epoch epoch, std::stop_token stop, const std::string& host, bool succeeded,
                                const std::string& reason) {
    bool wasHeld = false;
    {
        std::lock_guard lock(parentsMutex_);
        answered_[host] = succeeded;
        if (succeeded) wasHeld = held_.erase(host) > 0;
    }
    if (succeeded) {
        if (s_.settings) releaseHeld(epoch, host);
        if (wasHeld) return; // its down notice never went out: nothing to recover from
        bool recovered = false;
        s_.gate.apply(epoch, [&] {
            tally_.reset(host);
            recovered = pacing_.answered(host);
        });
        if (recovered && s_.settings && HostAlertSettings(*s_.settings, host).exists() &&
            HostAlertSettings(*s_.settings, host).choices().recoveryMail)
            issue({host, AlertNotice::State::Up, "answers again", s_.clock.now(), epoch});
        return;
    }
    // Failures of hosts without alert settings are not counted.
    if (!s_.settings || !HostAlertSettings(*s_.settings, host).exists()) return;
    int count = 0;
    if (!s_.gate.apply(epoch, [&] { count = tally_.add(host); })) throw CheckAbandoned{};
    if (count < threshold(host)) return;

    if (auto parent = parentDown(host)) {
        hold(epoch, host, *parent, reason.empty() ? "no answer" : reason);
    } else if (!heldBack(host)) {
        const SystemTime now = s_.clock.now();
        if (s_.gate.apply(epoch, [&] { pacing_.issued(host, now); }))
            issue({host, AlertNotice::State::Down, reason.empty() ? "no answer" : reason, now, epoch});
    }
    s_.gate.apply(epoch, [&] { tally_.reset(host); });
    if (stop.stop_requested()) throw CheckAbandoned{};
}

int HostAlerting::threshold(const std::string& host) { return HostAlertSettings(*s_.settings, host).threshold(); }

std::optional<std::string> HostAlerting::parentDown(const std::string& host) {
    const auto parent = parentOf(*s_.settings, host);
    if (!parent) return std::nullopt;
    std::lock_guard lock(parentsMutex_);
    const auto it = answered_.find(*parent);
    if (it == answered_.end() || it->second) return std::nullopt;
    return parent;
}

void HostAlerting::hold(Epoch epoch, const std::string& host, const std::string& parent, const std::string& reason) {
    bool first = false;
    {
        std::lock_guard lock(parentsMutex_);
        first = held_.insert_or_assign(host, Held{parent, reason}).second;
    }
    if (!first) return;
    HostAlertSettings settings(*s_.settings, host);
    if (settings.isOn(1) || settings.isOn(2) || loadChannels(*s_.settings, host).any())
        trace({host, AlertNotice::State::Down, reason, s_.clock.now(), epoch}, "Alert",
              "held: parent " + parent + " is down");
}

void HostAlerting::releaseHeld(Epoch epoch, const std::string& parent) {
    std::vector<std::pair<std::string, std::string>> due; // host, reason
    {
        std::lock_guard lock(parentsMutex_);
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->second.parent != parent) {
                ++it;
                continue;
            }
            const auto state = answered_.find(it->first);
            if (state != answered_.end() && !state->second) due.emplace_back(it->first, it->second.reason);
            it = held_.erase(it);
        }
    }
    for (const auto& [host, reason] : due) {
        const SystemTime now = s_.clock.now();
        if (s_.gate.apply(epoch, [&] { pacing_.issued(host, now); }))
            issue({host, AlertNotice::State::Down, reason, now, epoch});
    }
}

bool HostAlerting::heldBack(const std::string& host) {
    const std::string text = trimBlanks(HostAlertSettings(*s_.settings, host).choices().minInterval);
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::chrono::minutes interval(std::stol(text));
    const auto last = pacing_.lastAlert(host);
    return interval.count() > 0 && last && s_.clock.now() - *last < interval;
}

void HostAlerting::issue(AlertNotice notice) {
    if (!s_.gate.isCurrent(notice.epoch)) return;
    // Never silent: a notice the queue has no room for is reported at once.
    if (worker_.post(notice) == DeliveryWorker::Posted::QueueFull)
        trace(notice, "Alert", "the delivery queue is full, " + std::string(stateName(notice.state)) +
                                   " notice not sent");
}

void HostAlerting::deliver(const AlertNotice& notice, std::stop_token stop) {
    if (!s_.settings) return;
    bool reached = false;
    for (int n = 1; n <= 2; ++n) {
        if (stop.stop_requested() || !s_.gate.isCurrent(notice.epoch)) return;
        if (!HostAlertSettings(*s_.settings, notice.host).isOn(n)) continue;
        const Outcome outcome = sendMail(notice, n, stop);
        if (outcome == Outcome::Stopped) return;
        reached = reached || outcome == Outcome::Sent;
        if (outcome == Outcome::Ended) break;
    }
    // The other channels each go their own way, whatever the mails did.
    const HostChannels channels = loadChannels(*s_.settings, notice.host);
    auto outcome = [&](const char* channel, const ChannelResult& r) {
        if (r.kind == ChannelResult::Delivered) reached = true;
        else if (r.kind == ChannelResult::Failed) trace(notice, channel, r.reason);
        if (r.kind != ChannelResult::Stopped)
            s_.sink.alertDone(notice.epoch, notice.host, channel, r.kind == ChannelResult::Delivered);
        return r.kind != ChannelResult::Stopped;
    };
    auto current = [&] { return !stop.stop_requested() && s_.gate.isCurrent(notice.epoch); };
    if (!channels.webhook.empty() && current() &&
        !outcome("Webhook", postWebhook(channels.webhook, channels.webhookFormat, notice, stop)))
        return;
    if (!channels.command.empty() && current() &&
        !outcome("Command", runAlertCommand(channels.command, notice, stop)))
        return;
    if (channels.notify && current()) {
        const DesktopNoticeResult shown = showDesktopNotice(notice, stop);
        if (shown.noSessionBus) {
            // Where no desktop runs (the monitor as a service) this is said once.
            if (!warnedNoBus_.exchange(true)) trace(notice, "Notify", shown.result.reason + "; not shown from now on");
        } else if (!outcome("Notify", shown.result)) {
            return;
        }
    }
    if (reached && notice.state == AlertNotice::State::Down)
        s_.gate.apply(notice.epoch, [&] { pacing_.delivered(notice.host); });
}

HostAlerting::Outcome HostAlerting::sendMail(const AlertNotice& notice, int n, std::stop_token stop) {
    AlertMailResult result;
    bool late = false;
    try {
        const AlertConfiguration c = HostAlertSettings(*s_.settings, notice.host).stored(n);
        AlertMail mail = mailOf(c);
        const Stamp when(notice.when);
        const std::string prefix = when.date + " " + when.time + " (" + notice.host + ") ";
        if (notice.state == AlertNotice::State::Down) {
            mail.subject = prefix + c.subject;
            mail.message = c.message;
        } else {
            mail.subject = prefix + "answers again: " + c.subject;
            mail.message = notice.host + " answers again.";
        }
        mail.password = s_.passwords ? s_.passwords(notice.host, n, c.password) : c.password;
        if (s_.mailer)
            result = withDeadline(kMailDeadline, stop, late,
                                  [&](std::stop_token limited) { return s_.mailer->send(mail, limited); });
    } catch (const std::exception& e) {
        result = {AlertMailResult::Error, e.what()};
    }
    if (late) {
        result = {AlertMailResult::NotConnected,
                  "No delivery within " + std::to_string(kMailDeadline.count()) + " s."};
    } else if (stop.stop_requested() || result.kind == AlertMailResult::Stopped) {
        return Outcome::Stopped; // its run has ended: nothing is reported
    }
    s_.sink.alertDone(notice.epoch, notice.host, "Email", result.kind == AlertMailResult::Sent);
    if (result.kind == AlertMailResult::Sent) return Outcome::Sent;

    // Never silent: a mail that did not go out is reported with its reason.
    trace(notice, "Email", result.replyText);
    // A server that could not be reached or refused the mail leaves the
    // other configuration its chance (a second relay is there for exactly
    // that); an error of the configuration itself ends the round.
    return result.kind == AlertMailResult::NotConnected || result.kind == AlertMailResult::Refused
               ? Outcome::Reported
               : Outcome::Ended;
}

void HostAlerting::trace(const AlertNotice& notice, const std::string& channel, const std::string& reason) {
    const Stamp now(s_.clock.now());
    const std::string line = channel == "Email" ? lines::mailFailure(now, reason, notice.host)
                                                : lines::deliveryFailure(now, channel, reason, notice.host);
    s_.sink.insertTimeOutLine(notice.epoch, notice.host, line, false);
    try {
        s_.gate.apply(notice.epoch, [&] { s_.log.write("@" + line); });
    } catch (const std::system_error&) {
        // Counted by the log and told by the front end; delivery goes on.
    }
}

} // namespace corvane
