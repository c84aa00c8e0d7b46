#pragma once
// Tells the operator, once per streak, that the check history could not be
// written: the recorder reports on its own thread, the message box shows
// on the UI thread. The monitor is not affected either way.
#include <QObject>

#include "history/history_recorder.h"
#include "platform/prompter.h"

namespace corvane {

class HistoryFailureNotice : public QObject {
    Q_OBJECT
public:
    // Create on the UI thread; `prompter` shows the message.
    explicit HistoryFailureNotice(Prompter& prompter, QObject* parent = nullptr);

    // The recorder's report function; safe to call from any thread while
    // this object lives.
    HistoryRecorder::HealthReport report();

    static std::string messageFor(const HistoryHealth& health);

private:
    Prompter& prompter_;
};

} // namespace corvane
