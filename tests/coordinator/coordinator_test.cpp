// The coordinator: which job each operator action stops (one table, run
// against real jobs), the host list model as the monitor marks it, and the
// check results a history of checks would record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "coordinator_fixture.h"
#include "scan/service_loopback.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::testing;
using namespace std::chrono_literals;


TEST(StopRules, EachActionStopsWhatItsRuleSays) {
    enum Running { SingleHostPing, MonitorRun };
    struct Case {
        const char* name;
        Action action;
        Running running;
        MonitorControl::Live after; // pingers, runners, watchdogs
        bool connectionAfter = true; // the single-port connection is still watched
    };
    const Case cases[] = {
        {"Stop ends the ping", Action::Stop, SingleHostPing, {0, 0, 0}},
        {"Stop leaves the watchdog", Action::Stop, MonitorRun, {0, 0, 1}},
        {"Stop all ends the run", Action::StopAll, MonitorRun, {0, 0, 0}},
        {"Ping pressed stops only the scans", Action::PingPressed, MonitorRun, {0, 1, 1}},
        {"a scan start ends the ping", Action::AllPortScanStarts, SingleHostPing, {0, 0, 0}},
        {"a scan start ends the run", Action::AllPortScanStarts, MonitorRun, {0, 0, 0}},
        {"a scan stop leaves the run", Action::AllPortScanStop, MonitorRun, {0, 1, 1}},
        {"Connect leaves the run", Action::SinglePortConnect, MonitorRun, {0, 1, 1}},
        {"a Connect's start ends only the connection's run", Action::SinglePortStarts, MonitorRun, {0, 1, 1}, false},
        {"the options dialog ends the run", Action::HostOptionsOpen, MonitorRun, {0, 0, 0}},
    };
    // Every case also has a single-port connection open to a peer that
    // says nothing, so its worker waits until its run ends.
    Socket listener = listenOn("127.0.0.1");
    const std::string port = std::to_string(portOf(listener.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.jobs->singlePortConnect("127.0.0.1", port));
        if (c.running == SingleHostPing) {
            ASSERT_TRUE(f.jobs->ping("127.0.0.1").start);
            ASSERT_TRUE(eventually([&] { return f.live({1, 0, 0}); }));
        } else {
            f.jobs->pingAll();
            ASSERT_TRUE(eventually([&] { return f.live({0, 1, 1}); }));
        }
        ASSERT_TRUE(f.jobs->singlePortWatching());
        f.jobs->applyStops(c.action);
        EXPECT_TRUE(eventually([&] { return f.live(c.after); }));
        EXPECT_EQ(f.jobs->singlePortWatching(), c.connectionAfter);
        std::this_thread::sleep_for(50ms); // still so a moment later: nothing restarted
        EXPECT_TRUE(f.live(c.after));
        EXPECT_EQ(f.jobs->singlePortWatching(), c.connectionAfter);
    }
}

TEST(Coordinator, TheMonitorMarksTheHostListAndReportsEachCheck) {
    Fixture f({{"127.0.0.1", "S:1"}, {"127.0.0.2", ""}});
    // Positions: IP, 127.0.0.1, S:1, 127.0.0.2.
    f.jobs->hosts().setIconNow(3, kIconDisabled);
    f.jobs->pingAll();
    auto checks = [&] {
        return std::count_if(f.shown.begin(), f.shown.end(),
                             [](const Report& r) { return std::holds_alternative<event::CheckDone>(r.event); });
    };
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return checks() >= 2;
    }));
    f.jobs->stopAll();
    const auto nodes = f.jobs->hosts().nodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].icon, kIconNotAvailable); // port 1 is closed
    EXPECT_EQ(nodes[2].icon, kIconNotAvailable); // the mode node shows its host's icon
    EXPECT_EQ(nodes[3].icon, kIconDisabled);     // a disabled host is not checked
    for (const Report& r : f.shown) {
        if (auto* done = std::get_if<event::CheckDone>(&r.event)) {
            EXPECT_EQ(done->check.host, "127.0.0.1");
            EXPECT_EQ(done->check.mode, "S:1");
            EXPECT_EQ(done->check.source, CheckResult::Monitor);
            EXPECT_FALSE(done->check.succeeded);
        }
        if (auto* icon = std::get_if<event::HostIcon>(&r.event)) {
            EXPECT_EQ(icon->position, 1);
        }
    }
}

TEST(Coordinator, PingHereReportsEveryEchoOnTheCallersThread) {
    Fixture f;
    std::stop_source never;
    f.jobs->pingHere("127.0.0.1", 3, never.get_token());
    int rows = 0, checks = 0;
    for (const Report& r : f.shown) {
        rows += std::holds_alternative<event::RowAdded>(r.event);
        if (auto* done = std::get_if<event::CheckDone>(&r.event)) {
            ++checks;
            EXPECT_EQ(done->check.source, CheckResult::SingleHostPing);
            EXPECT_TRUE(done->check.succeeded);
            EXPECT_FALSE(done->check.ttl.empty());
        }
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(checks, 3);
}
