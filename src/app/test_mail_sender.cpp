#include "test_mail_sender.h"

#include <utility>

#include "monitor/smtp_alert_mailer.h"

namespace corvane {

TestMailSender::~TestMailSender() {
    cancel();
    // Joined here, while this object still takes the worker's last post
    // (dropped with the object's other posted events).
    if (worker_.joinable()) worker_.join();
}

void TestMailSender::start(AlertMail mail) {
    if (busy_) return;
    // A cancelled session was told to stop: its thread ends at once.
    if (worker_.joinable()) worker_.join();
    busy_ = true;
    const std::uint64_t run = ++run_;
    worker_ = std::jthread([this, run, mail = std::move(mail)](std::stop_token stop) {
        const AlertMailResult result = sendAlertMail(mail, stop);
        QMetaObject::invokeMethod(this, [this, run, result] { deliver(run, result); }, Qt::QueuedConnection);
    });
}

void TestMailSender::cancel() {
    if (!busy_) return;
    busy_ = false;
    ++run_; // whatever the session still reports is dropped
    worker_.request_stop();
}

void TestMailSender::deliver(std::uint64_t run, const AlertMailResult& result) {
    if (run != run_ || !busy_) return;
    busy_ = false;
    emit finished(result);
}

} // namespace corvane
