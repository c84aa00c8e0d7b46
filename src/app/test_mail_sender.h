#pragma once
// The options dialog's test mail, off the UI thread: a worker thread runs
// the one alert mail session (sendAlertMail) and its result comes back to
// the UI thread as `finished`. Cancelling closes the session at once (the
// stop token reaches every socket wait) and its result is never reported.
#include <cstdint>
#include <thread>

#include <QObject>

#include "monitor/alert_mailer.h"

namespace corvane {

class TestMailSender : public QObject {
    Q_OBJECT
public:
    explicit TestMailSender(QObject* parent = nullptr) : QObject(parent) {}
    // Cancels a session under way and waits for its thread to end.
    ~TestMailSender() override;

    // Starts a session; nothing when one is under way.
    void start(AlertMail mail);
    bool busy() const { return busy_; }
    void cancel();

signals:
    // On the UI thread, once per session that was not cancelled.
    void finished(const corvane::AlertMailResult& result);

private:
    void deliver(std::uint64_t run, const AlertMailResult& result);

    std::jthread worker_;
    std::uint64_t run_ = 0; // the session whose result counts; UI thread only
    bool busy_ = false;
};

} // namespace corvane
