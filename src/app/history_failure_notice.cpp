#include "history_failure_notice.h"

#include <QMetaObject>
#include <QPointer>

namespace corvane {

HistoryFailureNotice::HistoryFailureNotice(Prompter& prompter, QObject* parent)
    : QObject(parent), prompter_(prompter) {}

std::string HistoryFailureNotice::messageFor(const HistoryHealth& health) {
    return "The check history could not be written (" + health.error +
           "). The monitor goes on; checks are kept and written once the history file can be written again.";
}

HistoryRecorder::HealthReport HistoryFailureNotice::report() {
    QPointer<HistoryFailureNotice> self(this);
    return [self](const HistoryHealth& health) {
        if (!health.failing) return; // the streak ended: nothing to tell
        const std::string text = messageFor(health);
        QMetaObject::invokeMethod(
            self.data(),
            [self, text] {
                if (self) self->prompter_.showMessage(text, "History");
            },
            Qt::QueuedConnection);
    };
}

} // namespace corvane
