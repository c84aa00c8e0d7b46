#pragma once
// The check history as a listener on the outlet: every check a job
// publishes (event::CheckDone) becomes one history record.
#include "coordinator/outlet.h"
#include "history/check_record.h"
#include "monitor/check_result.h"

namespace corvane {

class HistoryRecorder;

CheckRecord toCheckRecord(const CheckResult& check);

// Subscribes `recorder` to `outlet`; call before any job starts. The
// recorder outlives the jobs that report to the outlet.
void recordChecks(Outlet& outlet, HistoryRecorder& recorder);

} // namespace corvane
