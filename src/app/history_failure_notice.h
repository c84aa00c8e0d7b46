#pragma once
// Tells the operator, once per streak, that the check history could not be
// written: the recorder's health report posts HistoryNotWritten to the
// outlet from the recorder's thread, and the window shows the message. The
// monitor is not affected either way.
#include <string>

#include "coordinator/outlet.h"
#include "history/history_recorder.h"

namespace corvane {

// Hooks the recorder's health report to the outlet; unhook it
// (setHealthReport({})) before the outlet goes.
void reportHistoryFailures(HistoryRecorder& recorder, Outlet& outlet);

std::string historyFailureMessage(const std::string& error);

} // namespace corvane
