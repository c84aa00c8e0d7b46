// Recording during real monitor and ping runs on loopback, with the fast
// clock of the monitor tests: every check that is logged is recorded once,
// and a history that cannot be written is reported without stopping them.
#include <sqlite3.h>

#include "coordinator/history_subscription.h"
#include "history/history_recorder.h"
#include "history_fixture.h"
#include "monitor/loopback.h"
#include "monitor/monitor_control.h"
#include "monitor/monitor_rig.h"
#include "support/eventually.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

std::int64_t msOf(SystemTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::vector<CheckRecord> allChecks(const std::filesystem::path& file) {
    HistoryDb db(file, HistoryDb::Access::Read);
    HistoryReader reader(db);
    std::vector<CheckRecord> out;
    for (const std::string& host : reader.hosts())
        reader.forEachCheck(host, INT64_MIN, INT64_MAX, [&](const CheckRecord& r) {
            out.push_back(r);
            return true;
        });
    return out;
}

// A monitor rig whose checks go through the hook into a recorder.
struct RecordingRig {
    Rig rig;
    std::mutex reportsMutex;
    std::vector<HistoryHealth> reports;
    HistoryRecorder recorder;
    std::unique_ptr<MonitorControl> control;

    explicit RecordingRig(HistoryRecorder::Options options = fastOptions())
        : recorder(rig.dir / "history.db", options, [this](const HistoryHealth& h) {
              std::lock_guard l(reportsMutex);
              reports.push_back(h);
          }) {
        // As the coordinator's outlet hands each published check to the recorder.
        rig.sink.onCheck = [this](const CheckResult& check) { recorder.record(toCheckRecord(check)); };
        control = std::make_unique<MonitorControl>(rig.services());
    }
    static HistoryRecorder::Options fastOptions() {
        HistoryRecorder::Options o;
        o.flushEvery = 20ms;
        o.retryAfter = 50ms;
        o.busyTimeoutMs = 100;
        return o;
    }
    std::vector<HistoryHealth> reported() {
        std::lock_guard l(reportsMutex);
        return reports;
    }
    std::filesystem::path file() { return rig.dir / "history.db"; }
};

TEST(HistoryRecording, EveryMonitorCheckIsRecordedWithItsModeAndFigures) {
    RecordingRig r;
    Listener open;
    const int closed = closedPort();
    r.rig.tree.add("127.0.0.1");
    r.rig.tree.add("localhost", "S:" + std::to_string(open.port()));
    r.rig.tree.add("127.0.0.3", "S:" + std::to_string(closedPort("127.0.0.3")));
    r.rig.tree.add("127.0.0.1", "A:" + std::to_string(closed));
    const std::int64_t before = msOf(r.rig.clock.now());
    r.control->startPingAll();
    ASSERT_TRUE(r.rig.sink.waitFor([](RecordingSink& s) { return s.clears >= 4; }));
    r.control->stopAll();
    const std::int64_t after = msOf(r.rig.clock.now());
    ASSERT_TRUE(r.recorder.flush());

    const auto checks = allChecks(r.file());
    // One log line per check, one record per check.
    EXPECT_EQ(checks.size(), r.rig.log().size());
    ASSERT_GE(checks.size(), 12u);
    std::map<std::string, int> seen;
    for (const CheckRecord& c : checks) {
        // Times are the job's clock: virtual, inside the run.
        EXPECT_GE(c.atMs, before);
        EXPECT_LE(c.atMs, after);
        if (c.host == "localhost") {
            EXPECT_EQ(c.mode, RecordMode::Port);
            EXPECT_EQ(c.port, open.port());
            EXPECT_TRUE(c.success);
            EXPECT_TRUE(c.rttUs.has_value()); // the connect time
            EXPECT_FALSE(c.ttl.has_value());
            ++seen["port open"];
        } else if (c.host == "127.0.0.3") {
            EXPECT_EQ(c.mode, RecordMode::Port);
            EXPECT_FALSE(c.success);
            EXPECT_FALSE(c.rttUs.has_value());
            ++seen["port closed"];
        } else if (c.mode == RecordMode::PingOrPort) {
            // The echo answers, so the closed port is never tried.
            EXPECT_EQ(c.port, closed);
            EXPECT_TRUE(c.success);
            EXPECT_EQ(c.ttl, 64);
            ++seen["ping or port"];
        } else {
            EXPECT_EQ(c.host, "127.0.0.1");
            EXPECT_EQ(c.mode, RecordMode::Ping);
            EXPECT_TRUE(c.success);
            EXPECT_EQ(c.ttl, 64);
            EXPECT_TRUE(c.rttUs.has_value());
            ++seen["ping"];
        }
    }
    EXPECT_EQ(seen.size(), 4u);
    for (auto& [what, n] : seen) EXPECT_GE(n, 3) << what;
    // Oldest first per host, in the order the pass made them.
    HistoryDb db(r.file(), HistoryDb::Access::Read);
    SqlStatement order(db.handle(), "SELECT count(*) FROM check_result a JOIN check_result b"
                                    " ON b.id = a.id + 1 WHERE b.at_ms < a.at_ms");
    ASSERT_TRUE(order.step());
    EXPECT_EQ(order.integer(0), 0);
    EXPECT_TRUE(r.reported().empty());
}

TEST(HistoryRecording, SingleHostPingChecksAreRecorded) {
    RecordingRig r;
    r.control->startPing();
    ASSERT_TRUE(eventually([&] { return r.rig.log().size() >= 5; }));
    r.control->stopAll();
    ASSERT_TRUE(r.recorder.flush());
    const auto checks = allChecks(r.file());
    EXPECT_EQ(checks.size(), r.rig.log().size());
    ASSERT_GE(checks.size(), 5u);
    for (const CheckRecord& c : checks) {
        EXPECT_EQ(c.host, "127.0.0.1");
        EXPECT_EQ(c.mode, RecordMode::Ping);
        EXPECT_TRUE(c.success);
        EXPECT_EQ(c.ttl, 64);
    }
}

// Another program holds the history file's write lock: the monitor goes
// on checking, the failure is reported once for the whole streak, and
// once the lock goes the kept checks are written, none lost.
TEST(HistoryRecording, FailedWritesAreReportedOnceAndTheMonitorGoesOn) {
    RecordingRig r;
    { HistoryDb create(r.file()); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(r.file().c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 10000); // the recorder may be in a retention step just now
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    r.rig.tree.add("127.0.0.1");
    r.control->startPingAll();
    ASSERT_TRUE(eventually([&] { return r.recorder.health().failedWrites >= 3; }));
    const size_t logged = r.rig.log().size();
    ASSERT_TRUE(eventually([&] { return r.rig.log().size() >= logged + 20 && r.recorder.health().failedWrites >= 5; }))
        << r.rig.log().size() - logged << " " << r.recorder.health().failedWrites;
    auto reports = r.reported();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failing);
    EXPECT_NE(reports[0].error.find("locked"), std::string::npos) << reports[0].error;
    EXPECT_TRUE(r.recorder.health().failing);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(eventually([&] { return r.reported().size() == 2; }));
    EXPECT_FALSE(r.reported()[1].failing);
    r.control->stopAll();
    ASSERT_TRUE(r.recorder.flush());
    EXPECT_EQ(allChecks(r.file()).size(), r.rig.log().size());
    EXPECT_EQ(r.recorder.health().dropped, 0u);
    EXPECT_EQ(r.reported().size(), 2u);
}

TEST(HistoryRecording, RecorderAppliesRetentionAsItGoes) {
    TempDir dir;
    {
        HistoryDb db(dir / "history.db");
        HistoryWriter w(db);
        std::vector<CheckRecord> old;
        for (int i = 0; i < 3000; ++i) old.push_back(check(kT0 + i * 1000LL, true, 4));
        w.append(old);
    }
    HistoryRecorder::Options o = RecordingRig::fastOptions();
    o.retention.maxAge = std::chrono::days(90);
    o.retention.rowsPerStep = 500;
    o.nowMs = [] { return kT0 + 90 * kDay + 1500 * 1000LL; }; // the first 1500 are too old
    HistoryRecorder recorder(dir / "history.db", o);
    recorder.record(check(kT0 + 90 * kDay, true, 5));
    ASSERT_TRUE(recorder.flush());
    HistoryDb db(dir / "history.db", HistoryDb::Access::Read);
    ASSERT_TRUE(eventually([&] {
        SqlStatement s(db.handle(), "SELECT count(*) FROM check_result");
        return s.step() && s.integer(0) == 1501;
    }));
}

} // namespace
