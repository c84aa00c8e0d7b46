#include "report_pump.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace corvane {

ReportPump::ReportPump(Outlet& outlet, Apply apply, QObject* parent) : QObject(parent), outlet_(outlet) {
    QPointer<ReportPump> self(this);
    outlet_.attach(
        [this, apply = std::move(apply)](const std::vector<Report>& reports) {
            lastBatch_ = reports.size();
            apply(reports);
        },
        [self] {
            // Any thread; the jobs have all ended before the pump goes.
            QMetaObject::invokeMethod(
                self.data(), [self] { if (self) self->schedule(); }, Qt::QueuedConnection);
        });
}

ReportPump::~ReportPump() { outlet_.detach(); }

void ReportPump::schedule() {
    if (timerRunning_) return; // the paced drain takes these too
    const qint64 since = sinceDrain_.isValid() ? sinceDrain_.elapsed() : kPace.count();
    if (lastBatch_ >= kFloodBatch && since < kPace.count()) {
        timerRunning_ = true;
        QTimer::singleShot(kPace.count() - since, this, [this] {
            timerRunning_ = false;
            drain();
        });
        return;
    }
    drain();
}

void ReportPump::drain() {
    sinceDrain_.restart();
    lastBatch_ = 0;
    // What is left over follows on a later turn, behind input and paints.
    if (outlet_.drain()) QMetaObject::invokeMethod(this, [this] { schedule(); }, Qt::QueuedConnection);
}

} // namespace corvane
