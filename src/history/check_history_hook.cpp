#include "check_history_hook.h"

namespace corvane {

CheckRecord toCheckRecord(const CheckOutcome& o) {
    CheckRecord r;
    r.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(o.at.time_since_epoch()).count();
    r.host = o.host;
    r.mode = o.mode == CheckMode::Port ? RecordMode::Port
             : o.mode == CheckMode::PingOrPort ? RecordMode::PingOrPort
                                               : RecordMode::Ping;
    r.port = o.port;
    r.success = o.success;
    r.rttUs = o.rttUs;
    r.ttl = o.ttl;
    return r;
}

void CheckHistoryHook::checked(const CheckOutcome& outcome) noexcept {
    try {
        recorder_.record(toCheckRecord(outcome));
    } catch (...) {
        // A check that cannot be copied goes unrecorded; the job goes on.
    }
}

} // namespace corvane
