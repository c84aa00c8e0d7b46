#include "single_ping_runner.h"

#include "monitor/monitor_lines.h"
#include "probes/address.h"
#include "probes/icmp_echo.h"

namespace corvane {

void SinglePingRunner::execute(std::stop_token stop) {
    try {
        s_.sink.clearRows(epoch_);
        while (!stop.stop_requested())
            if (!pingOnce(stop)) return;
    } catch (...) {
        // "Create ICMP Failed", a log that cannot be written, EdtMsec
        // holding no number: the run ends, the rows stay.
    }
}

bool SinglePingRunner::pingOnce(std::stop_token stop) {
    const std::string host = s_.options.hostText();
    std::int64_t rttUs = 0;
    icmpPing(host, echoTimeoutOf(s_), status_, size_, rtt_, ttl_, stop, &rttUs);
    if (stop.stop_requested()) return false; // the echo is abandoned, nothing of it shows

    const bool reply = trimBlanks(status_) == trimBlanks(host);
    const SystemTime at = s_.clock.now();
    const Stamp now(at);
    MonitorRow row;
    row.image = reply ? kIconAvailable : kIconNotAvailable;
    row.caption = host;
    row.time = now.time;
    row.date = now.date;
    std::string logLine;
    std::optional<std::string> label;
    if (status_ != kNoResponse) {
        row.reserved = size_ + "Bytes";
        row.rrt = rtt_;
        row.ttl = ttl_;
        logLine = lines::pingReplyLog(now, host, size_, rtt_, ttl_);
        label = systemFamilyLabel(ttl_);
    } else {
        row.reserved = kNoResponse;
        logLine = lines::pingNoReplyLog(now, host);
        label = std::string();
    }
    s_.sink.addRow(epoch_, row);
    if (s_.options.soundChecked() &&
        trimBlanks(s_.options.soundText()) == (reply ? "available" : "not available"))
        s_.tone.beep();
    if (label) s_.sink.setSystemLabel(epoch_, *label);
    const bool answered = status_ != kNoResponse;
    const CheckResult result{CheckResult::SingleHostPing, at, host, CheckMode::Ping, {}, 0, reply,
                             answered ? rtt_ : std::string(), answered ? ttl_ : std::string(),
                             reply ? std::optional<std::int64_t>(rttUs) : std::nullopt,
                             reply ? leadingNumber(ttl_) : std::nullopt, logLine, familyOfAddress(host)};
    // The line and the record together: a stop between the two would leave
    // a logged check that the history never heard of.
    s_.gate.apply(epoch_, [&] {
        s_.log.write(logLine);
        s_.sink.checkDone(epoch_, result);
    });

    const long pause = wholeNumber(s_.options.msecText());
    return s_.clock.sleepFor(std::chrono::milliseconds(pause > 0 ? pause : 0), stop);
}

} // namespace corvane
