#pragma once
// What the ping and monitor jobs report. The coordinator turns each call
// into an outlet event of the job's run, which the window and the terminal
// drain on their own threads; tests record the calls directly.
#include <string>

#include "monitor/check_result.h"
#include "monitor/run_gate.h"

namespace corvane {

// One row of the monitor list: image 0 reply, 1 no reply; caption under
// "IP Address", then "Reserved", "RRT", "TTL", "Time", "Date".
struct MonitorRow {
    int image = 0;
    std::string caption, reserved, rrt, ttl, time, date;
    bool operator==(const MonitorRow&) const = default;
};

inline constexpr int kMonitorRowLimit = 50;   // the monitor list keeps the newest 50
inline constexpr int kTimeOutLineLimit = 50;  // "Time out" list after a monitor insertion

class MonitorSink {
public:
    virtual ~MonitorSink() = default;
    virtual void clearRows(Epoch epoch) = 0;
    // Appends a complete row and scrolls it into view; the list then drops
    // its oldest rows beyond kMonitorRowLimit.
    virtual void addRow(Epoch epoch, const MonitorRow& row) = 0;
    virtual void setSystemLabel(Epoch epoch, const std::string& text) = 0;
    // Inserts `line`, about `host`, at the top of the "Time out" list; with
    // `trim`, the oldest lines beyond kTimeOutLineLimit go.
    virtual void insertTimeOutLine(Epoch epoch, const std::string& host, const std::string& line, bool trim) = 0;
    virtual void setAnimation(Epoch epoch, bool running) = 0; // the ping animation
    virtual void setDeleteEnabled(Epoch epoch, bool enabled) = 0; // tree item "Delete"
    // One check has ended: its one record, published once.
    virtual void checkDone(Epoch epoch, const CheckResult& check) {}
    // A host text the job cannot use; `message` is what the operator is
    // told ("IP Error!"). The job goes on without waiting for anyone.
    virtual void hostTextRefused(Epoch epoch, const std::string& message) {}
    // A notice went out through `channel` ("Email", "Webhook", "Command",
    // "Notify") or failed there.
    virtual void alertDone(Epoch epoch, const std::string& host, const std::string& channel, bool delivered) {}
    // A monitor pass has ended, the `passes`th of the run, after `seconds`;
    // `last` when the run's pass limit is reached and no other pass follows.
    virtual void passEnded(Epoch epoch, long passes, bool last, double seconds) {}
};

} // namespace corvane
