// Alert delivery off the pass: a mail server that takes the connection and
// then says nothing must not slow the checks of the other hosts.
#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <stdlib.h>

#include "loopback.h"
#include "monitor/alert_channels.h"
#include "monitor/monitor_control.h"
#include "monitor/smtp_alert_mailer.h"
#include "monitor_rig.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// A port that answers every connect: accepted and closed at once, so the
// backlog never fills.
struct AnsweringPort {
    Listener listener;
    std::jthread acceptor{[this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd p{listener.fd(), POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                const int peer = ::accept(listener.fd(), nullptr, nullptr);
                if (peer >= 0) ::close(peer);
            }
        }
    }};
    int port() const { return listener.port(); }
};

struct CheckCounter {
    std::atomic<long> checks{0};
};

// 20 hosts whose port answers and one whose port is closed; with `alert`,
// the failing host mails at every failure through a server that never
// greets and posts to a webhook that never answers. Gives the checks done
// in `span` of monitoring.
long checksIn(std::chrono::milliseconds span, bool alert) {
    Rig rig;
    AnsweringPort open;
    Listener silent, silentHook; // take connections, never answer
    for (int i = 0; i < 20; ++i) rig.tree.add("127.0.0.1", "S:" + std::to_string(open.port()));
    const std::string failing = "127.0.0.9";
    rig.tree.add(failing, "S:" + std::to_string(closedPort(failing)));
    if (alert)
        rig.alertKey(failing, {{"Failure_1", "1"}, {"SmtpHost_1", "127.0.0.1"},
                               {"SmtpPort_1", std::to_string(silent.port())}, {"UserID_1", "watch@corvane.test"},
                               {"SendTo_1", "ops@corvane.test"}, {"Password_1", ""}, {"Subject_1", "down"},
                               {"Message_1", "no answer"}});
    if (alert) {
        HostChannels hook;
        hook.webhook = "http://127.0.0.1:" + std::to_string(silentHook.port()) + "/";
        saveChannels(rig.settings, failing, hook);
    }
    rig.timing.startDelay = 0ms;
    // 5 ms after each check: a run's pace, shortened, and no flood of
    // connections that would wear out the loopback's ports.
    rig.options.set([](TestOptions& o) { o.msec = "5"; });
    SmtpAlertMailer smtp;
    CheckCounter counter;
    rig.sink.onCheck = [&counter](const CheckResult&) { ++counter.checks; };
    MonitorServices s = rig.services();
    s.mailer = &smtp;
    MonitorControl control(s);
    control.startPingAll();
    // Counted from the first check on, so thread start-up is no part of it.
    const auto started = std::chrono::steady_clock::now();
    while (counter.checks == 0 && std::chrono::steady_clock::now() - started < 20s) std::this_thread::sleep_for(1ms);
    const long before = counter.checks;
    std::this_thread::sleep_for(span);
    const long done = counter.checks - before;
    control.stopAll();
    return done;
}

// Pass by pass, a silent mail server held every other host up for a minute
// per alert; now the checks keep their pace. Exact figures are the
// benchmark's (bench/monitor); here only that the rate stays in the same
// range, robust to a loaded machine.
TEST(AlertDelivery, SilentMailServerAndWebhookDoNotSlowTheChecks) {
    ::setenv("CORVANE_NO_SECRET_SERVICE", "1", 1);
    const long without = checksIn(1500ms, false);
    const long with = checksIn(1500ms, true);
    ASSERT_GT(without, 50) << "the monitor checked too little to compare";
    EXPECT_GT(with * 2, without) << "with alerts " << with << " checks, without " << without;
}

// A failed delivery leaves the trace a failed mail leaves: the server
// closes without a greeting, and the "@" line and the "Time out" line say so.
TEST(AlertDelivery, FailedDeliveryLeavesItsTrace) {
    ::setenv("CORVANE_NO_SECRET_SERVICE", "1", 1);
    Rig rig;
    Listener hangup;
    const std::string failing = "127.0.0.9";
    rig.tree.add(failing, "S:" + std::to_string(closedPort(failing)));
    rig.alertKey(failing, {{"Failure_1", "1"}, {"SmtpHost_1", "127.0.0.1"},
                           {"SmtpPort_1", std::to_string(hangup.port())}, {"UserID_1", "watch@corvane.test"},
                           {"SendTo_1", "ops@corvane.test"}, {"Password_1", ""}, {"Subject_1", "down"},
                           {"Message_1", "no answer"}});
    SmtpAlertMailer smtp;
    MonitorServices base = rig.services();
    MonitorServices s{base.options, base.tree, base.sink, base.gate, base.clock, base.tone, base.log,
                      base.settings, &smtp, base.passwords, base.timing};
    HostAlerting alerting(s);
    std::jthread closer([&] {
        int peer = ::accept(hangup.fd(), nullptr, nullptr);
        if (peer >= 0) ::close(peer);
    });
    alerting.markHostStatus(rig.gate.current(), {}, failing, false, "port closed");
    ASSERT_TRUE(alerting.waitDelivered(60s));
    ASSERT_EQ(rig.sink.read([](RecordingSink& k) { return k.timeOut.size(); }), 1u);
    const std::string line = unstamped(rig.sink.read([](RecordingSink& k) { return k.timeOut.front(); }));
    EXPECT_EQ(line, "D T Email:The server closed the connection. " + failing);
    EXPECT_EQ(unstamped(rig.log().back()), "@" + line);
}

} // namespace
