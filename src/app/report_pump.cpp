#include "report_pump.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace corvane {

ReportPump::ReportPump(Outlet& outlet, Apply apply, QObject* parent) : QObject(parent), outlet_(outlet) {
    QPointer<ReportPump> self(this);
    outlet_.attach(std::move(apply), [self] {
        // Any thread: the timer must start on the UI thread.
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [self] { QTimer::singleShot(kPace, self.data(), [self] { self->drain(); }); },
            Qt::QueuedConnection);
    });
}

ReportPump::~ReportPump() { outlet_.detach(); }

void ReportPump::drain() {
    // What is left over follows on the next turn, behind input and paints.
    if (outlet_.drain()) QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

} // namespace corvane
