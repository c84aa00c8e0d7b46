#include "history_failure_notice.h"

#include <QCoreApplication>

namespace corvane {

void reportHistoryFailures(HistoryRecorder& recorder, Outlet& outlet) {
    recorder.setHealthReport([&outlet](const HistoryHealth& health) {
        if (!health.failing) return; // the streak ended: nothing to tell
        outlet.post({Job::History, 0}, event::HistoryNotWritten{health.error});
    });
}

std::string historyFailureMessage(const std::string& error) {
    return QCoreApplication::translate("corvane::MainWindow",
                                       "The check history could not be written (%1). The monitor goes on; checks are "
                                       "kept and written once the history file can be written again.")
        .arg(QString::fromStdString(error))
        .toStdString();
}

} // namespace corvane
