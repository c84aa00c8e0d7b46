// The coordinator: which job each operator action stops (one table, run
// against real jobs), the host list model as the monitor marks it, and the
// check results a history of checks would record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "coordinator_fixture.h"
#include "scan/service_loopback.h"
#include "probes/full_listener.h"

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
            f.jobs->ping("127.0.0.1");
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

// The all-port scans' Stop lets the probe in flight finish and show its
// row under the same run; Cancel (a new Start, closing) drops it.
TEST(Coordinator, AllPortStopShowsTheProbeInFlightAndCancelDropsIt) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "cancel");
        FullListener silent;
        ASSERT_TRUE(silent.full) << "this kernel answers a full accept queue";
        Fixture f;
        AllPortScanRequest request;
        request.hostText = "127.0.0.1";
        request.udp = false;
        request.tcpOptions.ports = {silent.port()};
        request.tcpOptions.maxInFlight = 1;
        request.tcpOptions.loops = 1;
        request.tcpOptions.connectTimeout = 400ms;
        ASSERT_NE(f.jobs->startAllPortScan(request), 0u);
        std::this_thread::sleep_for(100ms); // the connect sits in the full accept queue
        if (stop) f.jobs->stopAllPortScan();
        else f.jobs->cancelAllPortScan();
        std::vector<int> rows;
        bool finished = false, stopping = false;
        const auto look = [&] {
            f.drain();
            rows.clear();
            for (const Report& r : f.shown) {
                if (auto* p = std::get_if<event::PortScanned>(&r.event)) rows.push_back(p->result.port);
                if (auto* e = std::get_if<event::ScanFinished>(&r.event)) finished = e->stopped;
                if (std::holds_alternative<event::ScanStopping>(r.event)) stopping = true;
            }
            return finished;
        };
        if (stop) ASSERT_TRUE(eventually(look)) << "the stopped scan reports its end";
        else std::this_thread::sleep_for(1500ms); // past the time-out and its second try
        look();
        EXPECT_EQ(rows, stop ? std::vector<int>{silent.port()} : std::vector<int>{});
        EXPECT_EQ(finished, stop) << "a cancelled run's end is stale as well";
        EXPECT_EQ(stopping, stop);
        EXPECT_FALSE(f.jobs->tcpScanRunning());
    }
}

namespace {
template <typename E> std::vector<E> eventsOf(const Fixture& f) {
    std::vector<E> out;
    for (const Report& r : f.shown)
        if (auto* e = std::get_if<E>(&r.event)) out.push_back(*e);
    return out;
}
std::vector<std::string> refusals(const Fixture& f) {
    std::vector<std::string> out;
    for (const auto& e : eventsOf<event::InputRefused>(f)) out.push_back(e.message);
    return out;
}
} // namespace

// A name is looked up on the worker and the command goes on on the front
// end's thread (here: at a drain); a stop that comes first drops it.
TEST(Coordinator, PingOfANameStartsWithItsAddressUnlessStoppedFirst) {
    {
        Fixture f;
        f.jobs->ping("localhost");
        ASSERT_TRUE(eventually([&] {
            f.drain();
            return !eventsOf<event::PingBox>(f).empty();
        }));
        EXPECT_EQ(eventsOf<event::PingBox>(f)[0].text, "127.0.0.1");
        EXPECT_EQ(f.jobs->pingOptions().host, "127.0.0.1");
        EXPECT_TRUE(eventually([&] { return f.live({1, 0, 0}); }));
    }
    {
        Fixture f;
        f.jobs->ping("localhost");
        f.jobs->stop();
        std::this_thread::sleep_for(300ms);
        f.drain();
        EXPECT_TRUE(eventsOf<event::PingBox>(f).empty());
        EXPECT_TRUE(f.live({0, 0, 0}));
    }
    {
        Fixture f; // a text ending in a digit is checked at once: no look-up
        f.jobs->ping("127.0.0.300");
        EXPECT_EQ(refusals(f), std::vector<std::string>{"IP Error!"});
    }
}

// The host list's commands: the store decides, the model follows, the tree
// hears of it; refusals come as events.
TEST(Coordinator, HostCommandsKeepStoreAndModelTogether) {
    Fixture f;
    f.jobs->addHost("127.0.0.8");
    f.jobs->addHost("localhost"); // looked up on the worker
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return eventsOf<event::HostsChanged>(f).size() == 2;
    }));
    EXPECT_EQ(eventsOf<event::HostsChanged>(f)[1].added, "localhost");
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const TreeNode& n : f.jobs->hosts().nodes())
            if (n.level == 1) out.push_back(n.text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"127.0.0.8", "localhost"}));

    f.jobs->addHost(" 127.0.0.8 ");
    f.jobs->addHost("12345"); // digits alone: no dotted address
    EXPECT_EQ(refusals(f), (std::vector<std::string>{"Error Record.", "IP Error!", "Input error!"}));

    // A rename onto a name the list has changes nothing anywhere.
    EXPECT_EQ(f.jobs->renameHost(1, "localhost"), StoredHostList::Rename::Taken);
    EXPECT_EQ(refusals(f).back(), "Error Record.");
    EXPECT_EQ(texts(), (std::vector<std::string>{"127.0.0.8", "localhost"}));
    EXPECT_EQ(f.jobs->renameHost(1, "127.0.0.9"), StoredHostList::Rename::Renamed);
    EXPECT_EQ(texts(), (std::vector<std::string>{"127.0.0.9", "localhost"}));

    f.jobs->setHostEnabled(1, false);
    f.jobs->removeHosts({"localhost"});
    EXPECT_EQ(texts(), std::vector<std::string>{"127.0.0.9"});
    StoredHostList stored(f.settings);
    ASSERT_EQ(stored.hosts().size(), 1u);
    EXPECT_EQ(stored.hosts()[0].text, "127.0.0.9");
    EXPECT_FALSE(stored.hosts()[0].enabled);
}
