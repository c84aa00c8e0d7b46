#pragma once
// The host options dialog's test mail as a job: one alert mail session
// (sendAlertMail) on a worker, whose result goes out through the outlet as
// TestMailDone, tagged with the job's run. Cancel moves the run on, so
// nothing of the cancelled session is handed over, and closes the session
// at once; the front end never waits for the server.
#include <thread>

#include "coordinator/outlet.h"
#include "monitor/alert_mailer.h"
#include "monitor/run_gate.h"

namespace corvane {

class TestMailJob {
public:
    explicit TestMailJob(Outlet& outlet) : outlet_(outlet) {}
    // Stops and joins the session.
    ~TestMailJob() { endRun(); }
    TestMailJob(const TestMailJob&) = delete;
    TestMailJob& operator=(const TestMailJob&) = delete;

    // Starts a session in a new run; one under way is cancelled first. On
    // the front end's thread.
    void start(AlertMail mail);
    // Ends the run and asks the session to stop; returns at once.
    void cancel();
    // Asks the session to stop; its run still counts until it is cancelled.
    void requestStop() { worker_.request_stop(); }
    // Stops the session and waits for its worker; nothing of the run follows.
    void endRun();

    Epoch current() const { return gate_.current(); }

private:
    Outlet& outlet_;
    RunGate gate_;
    std::jthread worker_;
};

} // namespace corvane
