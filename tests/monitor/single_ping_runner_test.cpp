// The single-host ping: rows, labels, beeps and log lines of real echoes.
#include <gtest/gtest.h>

#include <regex>

#include "monitor/monitor_control.h"
#include "monitor/monitor_lines.h"
#include "monitor/single_ping_runner.h"
#include "monitor_rig.h"
#include "support/netns.h"
#include "support/test_doubles.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

bool writeSysctl(const char* path, const std::string& value) {
    std::ofstream f(path);
    f << value;
    f.flush();
    return static_cast<bool>(f);
}

TEST(SystemFamilyLabel, FollowsTheTtlRanges) {
    struct Case { std::string ttl; std::optional<std::string> label; };
    for (const Case& c : std::vector<Case>{{"128", "(MsWindows)"}, {"100", "(MsWindows)"}, {"130", "(MsWindows)"},
                                           {"255", "(Linux/Unix)"}, {"240", "(Linux/Unix)"}, {"64", std::nullopt},
                                           {"99", std::nullopt}, {"131", std::nullopt}, {"239", std::nullopt},
                                           {"", std::nullopt}, {"abc", std::nullopt}})
        EXPECT_EQ(systemFamilyLabel(c.ttl), c.label) << c.ttl;
}

TEST(SinglePingRunner, ReplyGivesTheReplyRowLogLineAndKeepsTheLabelForTtl64) {
    Rig rig;
    rig.sink.label = "before";
    SinglePingRunner ping(rig.services(), rig.gate.current());
    ASSERT_TRUE(ping.pingOnce({}));
    ASSERT_EQ(rig.sink.rows.size(), 1u);
    const MonitorRow row = rig.sink.rows[0];
    EXPECT_EQ(row.image, 0);
    EXPECT_EQ(row.caption, "127.0.0.1");
    EXPECT_EQ(row.reserved, "17Bytes");
    EXPECT_TRUE(std::regex_match(row.rrt, std::regex("\\d+ms"))) << row.rrt;
    EXPECT_EQ(row.ttl, "64");
    EXPECT_FALSE(row.time.empty());
    EXPECT_FALSE(row.date.empty());
    EXPECT_EQ(rig.sink.label, "before");
    auto log = rig.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], " " + row.date + " " + row.time + " 127.0.0.1 17 " + row.rrt + " 64");
}

// Real replies with the TTL a private namespace answers with.
TEST(SinglePingRunner, LabelFollowsTheReplyTtl) {
    auto result = inNetworkNamespace([] {
        std::string out;
        Rig rig;
        SinglePingRunner ping(rig.services(), rig.gate.current());
        for (const char* ttl : {"128", "64", "255", "99", "131", "239", "100"}) {
            if (!writeSysctl("/proc/sys/net/ipv4/ip_default_ttl", ttl)) return std::string("no sysctl");
            rig.sink.label = "-";
            ping.pingOnce({});
            out += std::string(ttl) + "=" + rig.sink.rows.back().ttl + ":" + rig.sink.label + " ";
        }
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "128=128:(MsWindows) 64=64:- 255=255:(Linux/Unix) 99=99:- 131=131:- 239=239:- "
                       "100=100:(MsWindows) ");
}

TEST(SinglePingRunner, NoReplyGivesTheNoResponseRowStarLineAndEmptyLabel) {
    auto result = inNetworkNamespace([] {
        Rig rig;
        rig.timing.echoTimeoutMs = 200;
        SinglePingRunner ping(rig.services(), rig.gate.current());
        ping.pingOnce({});
        const MonitorRow& r = rig.sink.rows.at(0);
        auto log = rig.log();
        return std::to_string(r.image) + "|" + r.caption + "|" + r.reserved + "|" + r.rrt + "|" + r.ttl + "|" +
               (r.time.empty() || r.date.empty() ? "no stamp" : "stamp") + "|" + rig.sink.label + "|" +
               (log.size() == 1 && log[0] == "*" + r.date + " " + r.time + " 127.0.0.1 No Response" ? "log ok"
                                                                                                      : "log bad");
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "1|127.0.0.1|No Response|||stamp||log ok");
}

TEST(SinglePingRunner, HostBoxEditedToNoAddressRepeatsTheLastReplyWithTheFailureImage) {
    Rig rig;
    SinglePingRunner ping(rig.services(), rig.gate.current());
    ping.pingOnce({});
    const MonitorRow good = rig.sink.rows.back();
    rig.options.set([](TestOptions& o) { o.host = "web server"; });
    ping.pingOnce({});
    const MonitorRow bad = rig.sink.rows.back();
    EXPECT_EQ(bad.image, 1);
    EXPECT_EQ(bad.caption, "web server");
    EXPECT_EQ(bad.reserved, good.reserved);
    EXPECT_EQ(bad.rrt, good.rrt);
    EXPECT_EQ(bad.ttl, good.ttl);
    EXPECT_EQ(rig.log().back().substr(0, 1), " ");
}

TEST(SinglePingRunner, BeepsFollowTheSoundOption) {
    // host "x" is no address: a failed echo without waiting for a time-out.
    struct Case { bool on; std::string choice; std::string host; int beeps; };
    for (const Case& c : std::vector<Case>{{true, "not available", "x", 1}, {true, "not available", "127.0.0.1", 0},
                                           {true, " available ", "127.0.0.1", 1}, {true, "available", "x", 0},
                                           {false, "available", "127.0.0.1", 0}, {false, "not available", "x", 0}}) {
        Rig rig;
        rig.options.set([&](TestOptions& o) { o.soundOn = c.on; o.sound = c.choice; o.host = c.host; });
        SinglePingRunner ping(rig.services(), rig.gate.current());
        ping.pingOnce({});
        EXPECT_EQ(rig.tone.count(), c.beeps) << c.on << " '" << c.choice << "' " << c.host;
    }
}

TEST(SinglePingRunner, EdtMsecIsThePauseAndNoNumberEndsTheRunSilently) {
    Rig rig;
    rig.options.set([](TestOptions& o) { o.msec = " 2500"; });
    SinglePingRunner ping(rig.services(), rig.gate.current());
    ping.pingOnce({});
    EXPECT_EQ(rig.clock.slept(), 2500ms);
    rig.options.set([](TestOptions& o) { o.msec = "2s"; });
    std::jthread run([&](std::stop_token s) { ping.execute(s); });
    run.join(); // ends by itself after one row
    EXPECT_EQ(rig.sink.rows.size(), 1u);
    EXPECT_EQ(rig.sink.clears, 1);
}

TEST(PreparePingHost, StartRulesForTheHostBox) {
    struct Case { std::string box, after; bool start; HostTextFault fault; };
    for (const Case& c : std::vector<Case>{{"", "", false, HostTextFault::Blank},
                                           {"   ", "   ", false, HostTextFault::Blank},
                                           {"127.0.0.1", "127.0.0.1", true, HostTextFault::None},
                                           {"localhost", "127.0.0.1", true, HostTextFault::None},
                                           {"127.0.0.255", "127.0.0.255", false, HostTextFault::IpError},
                                           {"127.0.0", "127.0.0", false, HostTextFault::IpError}}) {
        PingStart s = preparePingHost(c.box);
        EXPECT_EQ(s.hostBox, c.after) << c.box;
        EXPECT_EQ(s.start, c.start) << c.box;
        EXPECT_EQ(s.fault, c.fault) << c.box;
    }
}

// An IPv6 literal is taken in its canonical text; digits alone and a "/"
// tail keep "IP Error!".
TEST(PreparePingHost, IPv6LiteralsStartInTheirCanonicalText) {
    struct Case { std::string box, after; bool start; HostTextFault fault; };
    for (const Case& c : std::vector<Case>{{"::1", "::1", true, HostTextFault::None},
                                           {" [::1] ", "::1", true, HostTextFault::None},
                                           {"[fd00::1]", "fd00::1", true, HostTextFault::None},
                                           {"FD00:0:0::0001", "fd00::1", true, HostTextFault::None},
                                           {"fe80::1%lo", "fe80::1%lo", true, HostTextFault::None},
                                           {"12345", "12345", false, HostTextFault::IpError},
                                           {"::1/128", "::1/128", false, HostTextFault::IpError}}) {
        PingStart s = preparePingHost(c.box);
        EXPECT_EQ(s.hostBox, c.after) << c.box;
        EXPECT_EQ(s.start, c.start) << c.box;
        EXPECT_EQ(s.fault, c.fault) << c.box;
        EXPECT_FALSE(pingHostNeedsLookup(c.box) && c.start) << c.box << ": a literal needs no look-up";
    }
}

TEST(PreparePingHost, NameWithOnlyAnIPv6AddressBecomesThatAddress) {
    auto result = inNetworkNamespace([] {
        if (!useHostsFile("fd00::7 v6only.corvane.test\n")) return std::string("no hosts file");
        PingStart s = preparePingHost("v6only.corvane.test");
        return "[" + s.hostBox + "]" + (s.start ? "start" : "no start");
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "[fd00::7]start");
}

TEST(PreparePingHost, NameThatDoesNotResolveEmptiesTheBoxSilently) {
    auto result = inNetworkNamespace([] {
        PingStart s = preparePingHost("nosuch.invalid");
        return "[" + s.hostBox + "]" + (s.start ? "start" : "no start") +
               (s.fault == HostTextFault::Unresolved ? " unresolved" : " other");
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "[]no start unresolved");
}

class PingRunTest : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<MonitorControl> control;
    void SetUp() override { control = std::make_unique<MonitorControl>(rig.services()); }
};

TEST_F(PingRunTest, RunRepeatsUntilStopAndNothingFollowsIt) {
    control->startPing();
    ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.rowsAdded >= 60; }));
    EXPECT_TRUE(rig.sink.read([](RecordingSink& s) { return s.animation; }));
    control->stop();
    const auto rows = rig.sink.read([](RecordingSink& s) { return s.rows; });
    const auto added = rig.sink.read([](RecordingSink& s) { return s.rowsAdded; });
    const auto logSize = rig.log().size();
    EXPECT_EQ(rows.size(), 50u); // the view keeps the newest 50
    // A stop may land between a row and its log line; that line is then dropped.
    EXPECT_LE(logSize, static_cast<size_t>(added));
    EXPECT_GE(logSize + 1, static_cast<size_t>(added));
    EXPECT_FALSE(rig.sink.read([](RecordingSink& s) { return s.animation; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rig.sink.read([](RecordingSink& s) { return s.rowsAdded; }), added);
    EXPECT_EQ(rig.log().size(), logSize);
    EXPECT_EQ(rig.sink.read([](RecordingSink& s) { return s.rows; }), rows);
}

TEST_F(PingRunTest, StopAbandonsAnEchoInFlight) {
    auto result = inNetworkNamespace([] {
        Rig rig; // echoes go unanswered here; each would wait 20 s
        auto control = std::make_unique<MonitorControl>(rig.services());
        control->startPing();
        while (control->live().pingers == 0) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms); // the echo is under way
        auto start = std::chrono::steady_clock::now();
        control->stopAll();
        while (control->live().pingers != 0 && std::chrono::steady_clock::now() - start < 10s)
            std::this_thread::sleep_for(1ms);
        auto took = std::chrono::steady_clock::now() - start;
        return std::string(took < 5s ? "ended" : "still running") + " rows=" + std::to_string(rig.sink.rowsAdded) +
               " log=" + std::to_string(rig.log().size());
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "ended rows=0 log=0");
}

} // namespace
