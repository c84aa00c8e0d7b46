// Monitor runs: start and stop rules, the watchdog, and stops that leave
// nothing behind.
#include <gtest/gtest.h>

#include "monitor/monitor_control.h"
#include "loopback.h"
#include "monitor_rig.h"
#include "probes/address.h"
#include "probes/tcp_probe.h"
#include "support/netns.h"
#include "support/eventually.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

struct Snapshot {
    std::deque<MonitorRow> rows;
    std::deque<std::string> timeOut;
    std::string label;
    std::vector<int> icons;
    size_t logLines, mails;
    bool operator==(const Snapshot&) const = default;
};

class MonitorControlTest : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<MonitorControl> control;
    void SetUp() override { control = std::make_unique<MonitorControl>(rig.services()); }
    MonitorControl::Live live() { return control->live(); }
    Snapshot snapshot() {
        return rig.sink.read([&](RecordingSink& s) {
            return Snapshot{s.rows, s.timeOut, s.label, rig.tree.icons(), rig.log().size(), rig.mailer.sent().size()};
        });
    }
};

TEST_F(MonitorControlTest, StopAllLeavesNothingArrivingAfterwards) {
    Listener open;
    rig.tree.add("127.0.0.1");
    rig.tree.add("127.0.0.1", "S:" + std::to_string(open.port()));
    rig.tree.add("127.0.0.9", "S:" + std::to_string(closedPort("127.0.0.9")));
    rig.alertKey("127.0.0.9", {{"Failure_1", "1"}, {"UserID_1", "w@corvane.test"}, {"SendTo_1", "o@corvane.test"}});
    control->startPingAll();
    EXPECT_TRUE(control->monitorActive());
    ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.clears >= 5 && s.timeOut.size() >= 5; }));
    EXPECT_TRUE(rig.sink.read([](RecordingSink& s) { return s.animation && !s.deleteEnabled; }));
    control->stopAll();
    Snapshot after = snapshot();
    EXPECT_FALSE(control->monitorActive());
    EXPECT_TRUE(rig.sink.read([](RecordingSink& s) { return !s.animation && s.deleteEnabled; }));
    ASSERT_TRUE(eventually([&] { return live().runners == 0 && live().watchdogs == 0; }));
    // A mail the delivery thread had already handed to the mailer when the
    // stop came may still be counted a moment later; nothing new starts.
    std::this_thread::sleep_for(50ms);
    after.mails = snapshot().mails;
    EXPECT_GE(after.mails, 1u); // delivered beside the checks; a host's waiting notice is not doubled
    std::this_thread::sleep_for(300ms); // five minutes of the run's time
    EXPECT_EQ(snapshot(), after);
}

TEST_F(MonitorControlTest, StopAllWithNothingRunningStillResetsTheControls) {
    control->stopAll();
    EXPECT_EQ(rig.sink.events, (std::vector<std::string>{"ani off", "delete on"}));
}

TEST_F(MonitorControlTest, PingAllTwiceLeavesOneRunnerAndOneWatchdog) {
    rig.tree.add("127.0.0.1");
    control->startPingAll();
    control->startPingAll();
    ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.rowsAdded >= 3; }));
    ASSERT_TRUE(eventually([&] { return live().runners == 1 && live().watchdogs == 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(live().runners, 1);
    EXPECT_EQ(live().watchdogs, 1);
}

TEST_F(MonitorControlTest, PingEndsTheMonitorRunFirst) {
    rig.tree.add("127.0.0.1");
    control->startPingAll();
    ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.rowsAdded >= 1; }));
    control->startPing();
    EXPECT_FALSE(control->monitorActive());
    ASSERT_TRUE(eventually([&] { return live().runners == 0 && live().watchdogs == 0 && live().pingers == 1; }));
    EXPECT_TRUE(rig.sink.read([](RecordingSink& s) { return s.animation && s.deleteEnabled; }));
}

// With a pause of 45 minutes between passes, passes still begin at the
// watchdog's 30-minute marks.
TEST_F(MonitorControlTest, WatchdogStartsThePassesAfreshEveryHalfHour) {
    rig.tree.add("127.0.0.1");
    rig.options.set([](TestOptions& o) { o.timeOn = true; o.time = "   45"; });
    control->startPingAll();
    ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.clears >= 3; }, 60s));
    control->stopAll();
    const auto minutes = rig.sink.read([](RecordingSink& s) { return s.clearMinutes; });
    ASSERT_GE(minutes.size(), 3u);
    // Generous bounds: at this scale a scheduling delay of 100 ms is almost two minutes.
    EXPECT_LT(minutes[0], 5);
    EXPECT_NEAR(minutes[1], 30, 5);
    EXPECT_NEAR(minutes[2], 60, 5);
}

TEST_F(MonitorControlTest, StopKeepsTheWatchdogWhichStartsANewRunnerAtItsMark) {
    rig.tree.add("127.0.0.1");
    control->startPingAll();
    ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.rowsAdded >= 1; }));
    control->stop();
    ASSERT_TRUE(eventually([&] { return live().runners == 0; }));
    // Counted once the stopped runner is gone: a check it had under way may still show its row.
    const int rowsAtStop = rig.sink.read([](RecordingSink& s) { return s.rowsAdded; });
    EXPECT_EQ(live().watchdogs, 1);
    EXPECT_TRUE(control->monitorActive());
    EXPECT_TRUE(rig.sink.read([](RecordingSink& s) { return !s.animation && !s.deleteEnabled; }));
    ASSERT_TRUE(rig.sink.waitFor([&](RecordingSink& s) { return s.rowsAdded > rowsAtStop; }));
    EXPECT_EQ(live().runners, 1);
}

TEST_F(MonitorControlTest, StopAbandonsAConnectInFlight) {
    // A listener whose accept queue is full drops further handshakes, so
    // the next connect hangs.
    Listener full("127.0.0.1", 0);
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        int err = 0;
        unsigned int addr = 0;
        parseDotted("127.0.0.1", addr);
        int fd = connectTcp(addr, static_cast<unsigned short>(full.port()), {}, 300ms, err);
        if (fd >= 0) held.push_back(fd);
    }
    if (probeTcpPort(full.port(), "127.0.0.1", {}, 300ms) == kProbeOpen) GTEST_SKIP() << "handshakes not dropped";
    rig.tree.add("127.0.0.1", "S:" + std::to_string(full.port()));
    control->startPingAll();
    ASSERT_TRUE(eventually([&] { return live().runners == 1; }));
    std::this_thread::sleep_for(200ms); // the connect is under way
    const auto start = std::chrono::steady_clock::now();
    control->stopAll();
    ASSERT_TRUE(eventually([&] { return live().runners == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "well under the 21 s connect time-out";
    EXPECT_TRUE(rig.sink.timeOut.empty());
    EXPECT_TRUE(rig.log().empty());
    for (int fd : held) ::close(fd);
}

TEST_F(MonitorControlTest, StopAbandonsAnEchoInFlight) {
    auto result = inNetworkNamespace([] {
        Rig rig; // unanswered echoes, each waiting the full 20 s
        auto control = std::make_unique<MonitorControl>(rig.services());
        rig.tree.add("127.0.0.1");
        control->startPingAll();
        if (!eventually([&] { return control->live().runners == 1; })) return std::string("no runner");
        std::this_thread::sleep_for(200ms);
        const auto start = std::chrono::steady_clock::now();
        control->stopAll();
        const bool ended = eventually([&] { return control->live().runners == 0; }, 5s);
        const auto took = std::chrono::steady_clock::now() - start;
        return std::string(ended && took < 5s ? "ended" : "still running") +
               " rows=" + std::to_string(rig.sink.rowsAdded) + " lines=" + std::to_string(rig.sink.timeOut.size()) +
               " log=" + std::to_string(rig.log().size());
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "ended rows=0 lines=0 log=0");
}

TEST_F(MonitorControlTest, StopClosesAMailInFlightAndReportsNothing) {
    std::atomic<int> inMail{0};
    rig.mailer.answer = [&](const AlertMail&, std::stop_token s) {
        ++inMail;
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock l(m);
        cv.wait(l, s, [] { return false; });
        return AlertMailResult{AlertMailResult::Error, "session closed"};
    };
    const int host = rig.tree.add("127.0.0.9", "S:" + std::to_string(closedPort("127.0.0.9")));
    rig.alertKey("127.0.0.9", {{"Failure_1", "1"}, {"UserID_1", "w@corvane.test"}, {"SendTo_1", "o@corvane.test"}});
    control->startPingAll();
    ASSERT_TRUE(eventually([&] { return inMail == 1; }));
    control->stopAll();
    // Generous bounds: a loaded machine may be slow; an unclosed mail would wait for ever.
    ASSERT_TRUE(eventually([&] { return live().runners == 0; }, 20s));
    ASSERT_TRUE(control->alerting().waitDelivered(20s)) << "the mail in flight was closed";
    // The mail runs beside the checks: they went on (the host's icon and
    // its failure lines), but nothing of the closed mail is reported.
    EXPECT_EQ(rig.tree.icon(host), kIconNotAvailable);
    for (const std::string& line : rig.sink.timeOut) EXPECT_EQ(line.find("Email:"), std::string::npos) << line;
    for (const std::string& line : rig.log()) EXPECT_NE(line[0], '@') << line;
    EXPECT_EQ(inMail, 1);
}

} // namespace
