#include "test_mail_job.h"

#include <utility>

#include "monitor/smtp_alert_mailer.h"

namespace corvane {

void TestMailJob::start(AlertMail mail) {
    // A cancelled session was told to stop: its worker ends at once.
    cancel();
    if (worker_.joinable()) worker_.join();
    const Epoch run = gate_.current();
    worker_ = std::jthread([this, run, mail = std::move(mail)](std::stop_token stop) {
        outlet_.post({Job::TestMail, run}, event::TestMailDone{sendAlertMail(mail, stop)});
    });
}

void TestMailJob::cancel() {
    gate_.advance();
    worker_.request_stop();
}

void TestMailJob::endRun() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

} // namespace corvane
