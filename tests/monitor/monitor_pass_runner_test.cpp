// One monitor pass over the tree: modes, rows, lines, icons and pauses.
#include <gtest/gtest.h>

#include "monitor/monitor_pass_runner.h"
#include "loopback.h"
#include "monitor_rig.h"
#include "support/netns.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts) out += unstamped(p) + "\n";
    return out;
}
template <class Rows> std::string rowsText(const Rows& rows) {
    std::string out;
    for (const MonitorRow& r : rows)
        out += std::to_string(r.image) + "|" + r.caption + "|" + r.reserved + "|" + r.rrt + "|" + r.ttl + "|" +
               (r.time.empty() ? "" : "T") + "|" + (r.date.empty() ? "" : "D") + "\n";
    return out;
}

TEST(RunPass, EachModeOnLoopback) {
    Rig rig;
    Listener open("127.0.0.3");
    const int closed = closedPort("127.0.0.4");
    const std::string openMode = "S:" + std::to_string(open.port());
    const std::string closedMode = "S:" + std::to_string(closed);
    const int ping = rig.tree.add("127.0.0.1", "", kIconNotAvailable);
    const int disabled = rig.tree.add("127.0.0.2", "", kIconDisabled);
    const int portOk = rig.tree.add("127.0.0.3", openMode, kIconNotAvailable);
    const int portBad = rig.tree.add("127.0.0.4", closedMode);
    const int none = rig.tree.add("127.0.0.5", "X:1", kIconNotAvailable);
    rig.sink.label = "-";
    rig.options.set([](TestOptions& o) { o.msec = "250"; o.soundOn = true; o.sound = "available"; });
    HostAlerting alerting(rig.services());
    MonitorPassRunner pass(rig.services(), alerting, rig.gate.current());
    pass.runPass({});

    ASSERT_EQ(rig.sink.rows.size(), 1u);
    EXPECT_EQ(rowsText(rig.sink.rows), "0|127.0.0.1|17Bytes|" + rig.sink.rows[0].rrt + "|64|T|D\n");
    EXPECT_EQ(rig.sink.label, "-"); // TTL 64
    EXPECT_EQ(join({rig.sink.timeOut.begin(), rig.sink.timeOut.end()}),
              "D T 127.0.0.4 (" + closedMode + " port)\n");
    const auto log = rig.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(unstamped(log[0]), " D T 127.0.0.1 17Bytes " + rig.sink.rows[0].rrt + " 64");
    EXPECT_EQ(unstamped(log[1]), " D T 127.0.0.3 (" + openMode + " port OK)");
    EXPECT_EQ(unstamped(log[2]), "*D T 127.0.0.4 (" + closedMode + " port close)");
    EXPECT_EQ(rig.tree.icon(ping), kIconAvailable);
    EXPECT_EQ(rig.tree.icon(disabled), kIconDisabled);
    EXPECT_EQ(rig.tree.icon(portOk), kIconAvailable);
    EXPECT_EQ(rig.tree.icon(portBad), kIconNotAvailable);
    EXPECT_EQ(rig.tree.icon(none), kIconNotAvailable); // not checked, not marked
    EXPECT_EQ(rig.tone.count(), 2); // "available": the reply and the open port
    // 8 positions after the root at 100 ms; 4 checks (the "X:" one does nothing) at 250 ms.
    EXPECT_EQ(rig.clock.slept(), 8 * 100ms + 4 * 250ms);
}

// Stop All lands between a check's result and its reports (here: inside
// the beep that comes between the icon and the row). Whatever the job does
// after that belongs to an old epoch and is dropped.
TEST(RunPass, ReportsOfAStoppedRunAreDropped) {
    Rig rig;
    const int host = rig.tree.add("127.0.0.1", "", kIconNotAvailable);
    rig.options.set([](TestOptions& o) { o.soundOn = true; o.sound = "available"; });
    rig.tone.onBeep = [&] { rig.gate.advance(); };
    rig.sink.label = "-";
    HostAlerting alerting(rig.services());
    MonitorPassRunner pass(rig.services(), alerting, rig.gate.current());
    pass.runPass({});
    EXPECT_EQ(rig.tree.icon(host), kIconAvailable); // marked before the stop
    EXPECT_EQ(rig.tone.count(), 1);
    EXPECT_TRUE(rig.sink.rows.empty());
    EXPECT_EQ(rig.sink.label, "-");
    EXPECT_TRUE(rig.log().empty());
}

TEST(RunPass, EdtDegreeSetsTheChecksPerHost) {
    struct Case { std::string degree; size_t rows; std::chrono::milliseconds slept; bool ends; };
    for (const Case& c : std::vector<Case>{{"    0", 0, 200ms, false}, {"  3", 3, 200ms + 3 * 40ms, false},
                                           {"1", 1, 200ms + 40ms, false}, {"x", 0, 0ms, true}}) {
        Rig rig;
        rig.tree.add("127.0.0.1");
        rig.tree.add("127.0.0.2", "", kIconDisabled);
        rig.options.set([&](TestOptions& o) { o.degree = c.degree; o.msec = "40"; });
        HostAlerting alerting(rig.services());
        MonitorPassRunner pass(rig.services(), alerting, rig.gate.current());
        if (c.ends)
            EXPECT_THROW(pass.runPass({}), std::invalid_argument);
        else
            pass.runPass({});
        EXPECT_EQ(rig.sink.rows.size(), c.rows) << c.degree;
        EXPECT_EQ(rig.clock.slept(), c.slept) << c.degree;
    }
}

TEST(RunPass, RootOnlyTreeClearsAndEnds) {
    Rig rig;
    rig.sink.rows.push_back({});
    HostAlerting alerting(rig.services());
    MonitorPassRunner(rig.services(), alerting, rig.gate.current()).runPass({});
    EXPECT_TRUE(rig.sink.rows.empty());
    EXPECT_EQ(rig.clock.slept(), 0ms);
}

TEST(RunPass, MalformedModeTextEndsEveryPassThere) {
    Rig rig;
    rig.tree.add("127.0.0.1");
    rig.tree.add("127.0.0.2", "S:8x");
    rig.tree.add("127.0.0.3");
    HostAlerting alerting(rig.services());
    MonitorPassRunner runner(rig.services(), alerting, rig.gate.current());
    {
        std::jthread run([&](std::stop_token s) { runner.execute(s); });
        ASSERT_TRUE(rig.sink.waitFor([](RecordingSink& s) { return s.clears >= 3; }));
    }
    for (const std::string& e : rig.sink.events) EXPECT_EQ(e.find("127.0.0.3"), std::string::npos) << e;
    EXPECT_GE(rig.sink.rowsAdded, 2);
    EXPECT_TRUE(rig.sink.timeOut.empty());
}

TEST(RunPass, FiftyTimeOutLinesAreKeptNewestFirst) {
    Rig rig;
    const int closed = closedPort();
    rig.tree.add("127.0.0.1", "S:" + std::to_string(closed));
    rig.options.set([](TestOptions& o) { o.degree = "51"; });
    HostAlerting alerting(rig.services());
    MonitorPassRunner(rig.services(), alerting, rig.gate.current()).runPass({});
    EXPECT_EQ(rig.sink.timeOut.size(), 50u);
    EXPECT_EQ(rig.log().size(), 51u);
}

// Echoes go unanswered in this namespace.
TEST(RunPass, TimeOutsAndThePortFallback) {
    auto result = inNetworkNamespace([] {
        Rig rig;
        rig.timing.echoTimeoutMs = 200;
        Listener open("127.0.0.2");
        const std::string openMode = "A:" + std::to_string(open.port());
        const std::string closedMode = "A:" + std::to_string(closedPort("127.0.0.3"));
        const int ping = rig.tree.add("127.0.0.1");
        const int fallbackOk = rig.tree.add("127.0.0.2", openMode, kIconNotAvailable);
        const int fallbackBad = rig.tree.add("127.0.0.3", closedMode);
        rig.tree.add("nosuch.invalid");
        rig.sink.label = "-";
        rig.options.set([](TestOptions& o) { o.soundOn = true; });
        HostAlerting alerting(rig.services());
        MonitorPassRunner(rig.services(), alerting, rig.gate.current()).runPass({});
        std::string out = rowsText(rig.sink.rows) + "--\n" +
                          join({rig.sink.timeOut.rbegin(), rig.sink.timeOut.rend()}) + "--\n" + join(rig.log()) +
                          "--\n" + std::to_string(rig.tree.icon(ping)) + std::to_string(rig.tree.icon(fallbackOk)) +
                          std::to_string(rig.tree.icon(fallbackBad)) + " label[" + rig.sink.label + "] beeps " +
                          std::to_string(rig.tone.count());
        return out + "\x1f" + openMode + "\x1f" + closedMode;
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    const size_t a = result->find('\x1f'), b = result->rfind('\x1f');
    const std::string body = result->substr(0, a);
    const std::string openMode = result->substr(a + 1, b - a - 1);
    const std::string closedMode = result->substr(b + 1);
    EXPECT_EQ(body,
              "1|127.0.0.1|No Response||||\n"
              "1|127.0.0.2|No Response||||\n"
              "1|127.0.0.3|No Response||||\n"
              "1|nosuch.invalid|Invalid IP Address||||\n"
              "--\n"
              "D T [127.0.0.1] ping timeout...\n"
              "D T 127.0.0.3 (" + closedMode + " port)\n"
              "D T [nosuch.invalid] ping timeout...\n"
              "--\n"
              "*D T [127.0.0.1] ping timeout...\n"
              " D T 127.0.0.2 (" + openMode + " port OK)\n"
              "*D T 127.0.0.3 (" + closedMode + " port close)\n"
              "*D T [nosuch.invalid] ping timeout...\n"
              "--\n"
              "101 label[] beeps 3");
}

// A parallel pass finishes hosts out of order (port checks at once, echoes
// after their time-out) but hands everything on in tree order: the log,
// the rows, the "Time out" list, icons and beeps are those of a serial
// pass over the same hosts. An error ends it where the serial pass ends.
TEST(RunPass, ParallelPassReportsInTreeOrderAsTheSerialPass) {
    auto result = inNetworkNamespace([] {
        Listener open("127.0.0.2", 1024); // never accepts: room for every pass's connects
        const std::string openMode = "A:" + std::to_string(open.port());
        const std::string closedPortMode = "S:" + std::to_string(closedPort("127.0.0.3"));
        const std::string openPortMode = "S:" + std::to_string(open.port());
        auto pass = [&](int slots, bool malformed) {
            Rig rig;
            rig.options.set([&](TestOptions& o) {
                o.slots = slots;
                o.echoTimeout = 300; // the setting, not the job's default
                o.soundOn = true;
                o.degree = "2";
            });
            std::vector<int> entries;
            entries.push_back(rig.tree.add("127.0.0.1"));          // echo times out
            entries.push_back(rig.tree.add("127.0.0.2", openMode)); // echo times out, the port answers
            entries.push_back(rig.tree.add("127.0.0.3", closedPortMode));
            entries.push_back(rig.tree.add("127.0.0.4", "", kIconDisabled));
            entries.push_back(rig.tree.add("127.0.0.2", openPortMode));
            if (malformed) entries.push_back(rig.tree.add("127.0.0.5", "S:8x"));
            entries.push_back(rig.tree.add("nosuch.invalid"));
            entries.push_back(rig.tree.add("127.0.0.3", closedPortMode));
            HostAlerting alerting(rig.services());
            std::string ended = "ended";
            try {
                MonitorPassRunner(rig.services(), alerting, rig.gate.current()).runPass({});
            } catch (const std::exception& e) {
                ended = std::string("error: ") + e.what();
            }
            std::string icons;
            for (int p : entries) icons += std::to_string(rig.tree.icon(p));
            return rowsText(rig.sink.rows) + "--\n" + join({rig.sink.timeOut.rbegin(), rig.sink.timeOut.rend()}) +
                   "--\n" + join(rig.log()) + "--\n" + icons + " beeps " + std::to_string(rig.tone.count()) + " " +
                   ended + "\n";
        };
        std::string out;
        for (bool malformed : {false, true}) {
            const std::string serial = pass(1, malformed);
            out += serial;
            for (int slots : {3, 64})
                if (pass(slots, malformed) != serial) out += "DIFFERS with " + std::to_string(slots) + ":\n" + pass(slots, malformed);
        }
        return out;
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(result->find("DIFFERS"), std::string::npos) << *result;
    // The serial pass itself did every check twice (EdtDegree 2).
    EXPECT_NE(result->find("ended"), std::string::npos) << *result;
    EXPECT_NE(result->find("error: "), std::string::npos) << *result;
    const std::string firstPass = result->substr(0, result->find("ended"));
    size_t timeouts = 0;
    for (size_t at = firstPass.find("*D T [127.0.0.1] ping timeout..."); at != std::string::npos;
         at = firstPass.find("*D T [127.0.0.1] ping timeout...", at + 1))
        ++timeouts;
    EXPECT_EQ(timeouts, 2u) << firstPass;
}

} // namespace
