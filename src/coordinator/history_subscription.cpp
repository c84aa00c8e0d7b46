#include "history_subscription.h"

#include "history/history_recorder.h"

namespace corvane {

CheckRecord toCheckRecord(const CheckResult& c) {
    CheckRecord r;
    r.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(c.when.time_since_epoch()).count();
    r.host = c.host;
    r.mode = c.kind == CheckMode::Port         ? RecordMode::Port
             : c.kind == CheckMode::PingOrPort ? RecordMode::PingOrPort
                                               : RecordMode::Ping;
    r.port = c.port;
    r.success = c.succeeded;
    r.rttUs = c.rttUs;
    r.ttl = c.ttlValue;
    return r;
}

void recordChecks(Outlet& outlet, HistoryRecorder& recorder) {
    outlet.subscribe([&recorder](const Report& report) {
        const auto* done = std::get_if<event::CheckDone>(&report.event);
        if (!done) return;
        try {
            recorder.record(toCheckRecord(done->check));
        } catch (...) {
            // A check that cannot be copied goes unrecorded; the job goes on.
        }
    });
}

} // namespace corvane
