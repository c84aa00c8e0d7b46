// The coordinator: which job each operator action stops (one table, run
// against real jobs), the host list model as the monitor marks it, and the
// check results a history of checks would record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "coordinator/coordinator.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"
#include "support/test_doubles.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

bool eventually(const std::function<bool()>& pred, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

struct Fixture {
    TempDir dir;
    SettingsStore settings{dir / "settings.db"};
    RecordingPrompter prompter;
    CountingTone tone;
    std::vector<Report> shown;
    std::unique_ptr<Coordinator> jobs;
    explicit Fixture(std::vector<std::pair<std::string, std::string>> hosts = {}) {
        if (!hosts.empty()) settings.writeValues(hostListKey(), hosts);
        MonitorTiming timing;
        timing.startDelay = 0ms;
        timing.positionPause = 5ms;
        timing.echoTimeoutMs = 500;
        jobs = std::make_unique<Coordinator>(CoordinatorServices{
            RealClock::instance(), tone, ActivityLog(dir / "ping.log"), prompter, &settings, nullptr, nullptr, timing});
        jobs->outlet().attach([this](const std::vector<Report>& r) { shown.insert(shown.end(), r.begin(), r.end()); },
                              [] {});
        jobs->loadHosts();
        PingOptions o;
        o.msec = "0";
        jobs->setPingOptions(o);
    }
    void drain() {
        while (jobs->outlet().drain()) {
        }
    }
    bool live(MonitorControl::Live want) {
        const auto l = jobs->monitorLive();
        return l.pingers == want.pingers && l.runners == want.runners && l.watchdogs == want.watchdogs;
    }
};

} // namespace

TEST(StopRules, EachActionStopsWhatItsRuleSays) {
    enum Running { SingleHostPing, MonitorRun };
    struct Case {
        const char* name;
        Action action;
        Running running;
        MonitorControl::Live after; // pingers, runners, watchdogs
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
        {"the options dialog ends the run", Action::HostOptionsOpen, MonitorRun, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.running == SingleHostPing) {
            ASSERT_TRUE(f.jobs->ping("127.0.0.1").start);
            ASSERT_TRUE(eventually([&] { return f.live({1, 0, 0}); }));
        } else {
            f.jobs->pingAll();
            ASSERT_TRUE(eventually([&] { return f.live({0, 1, 1}); }));
        }
        f.jobs->applyStops(c.action);
        EXPECT_TRUE(eventually([&] { return f.live(c.after); }));
        std::this_thread::sleep_for(50ms); // still so a moment later: nothing restarted
        EXPECT_TRUE(f.live(c.after));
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
    EXPECT_EQ(nodes[2].icon, kIconAvailable);    // a mode node is never marked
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
