// The history file: where it lives, what the range queries and the
// availability give for known series, and retention.
#include <sys/stat.h>

#include <cstdlib>

#include "history_fixture.h"
#include "history/round_trip_summary.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

using namespace corvane;
using namespace corvane::test;

namespace {

struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(std::string n, const std::optional<std::string>& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    ~EnvVar() {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

TEST(HistoryFileRules, LivesBesideTheSettingsOwnerOnly) {
    TempDir dir;
    struct Case {
        std::optional<std::string> corvaneHome, xdg;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {(dir / "home").string(), (dir / "xdg").string(), dir / "home" / "history.db"},
        {std::nullopt, (dir / "xdg").string(), dir / "xdg" / "corvane" / "history.db"},
        {std::string(), (dir / "xdg2").string(), dir / "xdg2" / "corvane" / "history.db"},
    };
    for (const Case& c : cases) {
        EnvVar home("CORVANE_HOME", c.corvaneHome), xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(HistoryDb::defaultPath(), c.expected);
        EXPECT_EQ(HistoryDb::defaultPath().parent_path(), SettingsStore::defaultPath().parent_path());
        { HistoryDb db(HistoryDb::defaultPath()); }
        struct stat st{};
        ASSERT_EQ(::stat(c.expected.c_str(), &st), 0) << c.expected;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.expected;
        if (!c.corvaneHome || c.corvaneHome->empty()) {
            ASSERT_EQ(::stat(c.expected.parent_path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }
}

TEST(HistoryFileRules, ReadingNeverCreatesAFile) {
    TempDir dir;
    EXPECT_THROW(HistoryDb(dir / "none.db", HistoryDb::Access::Read), HistoryError);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
}

// A host checked every 2 s for 3 hours whose 91st minute fails completely:
// known availability over ranges with ragged ends, on whole minutes, and
// by checks alone.
class KnownSeries : public ::testing::Test {
protected:
    HistoryFile f;
    void SetUp() override {
        std::vector<CheckRecord> batch;
        for (std::int64_t t = kT0; t < kT0 + 3 * kHour; t += 2000) {
            const bool down = t >= kT0 + 90 * kMinute && t < kT0 + 91 * kMinute;
            batch.push_back(check(t, !down, 10 + static_cast<int>((t - kT0) / 2000 % 3)));
        }
        batch.push_back(check(kT0 + 5000, true, 1, "other")); // another host never counts
        f.writer.append(batch);
    }
};

TEST_F(KnownSeries, AvailabilityIsTheShareOfSuccessfulChecks) {
    struct Case {
        std::int64_t from, to, checks, successes;
    };
    const std::vector<Case> cases = {
        {kT0, kT0 + 3 * kHour, 5400, 5370},                             // everything: 30 failures
        {kT0 + 90 * kMinute, kT0 + 91 * kMinute, 30, 0},                // the bad minute alone
        {kT0 + 89 * kMinute + 30'000, kT0 + 92 * kMinute + 1, 76, 46},  // ragged ends: 15 + 30 + 30 + 1
        {kT0 + 90 * kMinute + 10'000, kT0 + 90 * kMinute + 20'000, 5, 0}, // inside one minute
        {kT0 - kDay, kT0, 0, 0},                                        // before anything
    };
    for (const Case& c : cases) {
        const Availability a = f.reader.availability("10.0.0.1", c.from, c.to);
        EXPECT_EQ(a.checks, c.checks) << c.from - kT0;
        EXPECT_EQ(a.successes, c.successes) << c.from - kT0;
    }
    EXPECT_NEAR(*f.reader.availability("10.0.0.1", kT0, kT0 + 3 * kHour).share(), 5370.0 / 5400.0, 1e-12);
    EXPECT_FALSE(f.reader.availability("10.0.0.1", kT0 - kDay, kT0).share());
    EXPECT_FALSE(f.reader.availability("unknown", kT0, kT0 + kHour).share());
}

TEST_F(KnownSeries, WideRangesComeInMinuteBucketsShortOnesCheckByCheck) {
    // Three hours exactly: check by check.
    HistorySeries raw = f.reader.series("10.0.0.1", kT0, kT0 + 3 * kHour);
    EXPECT_EQ(raw.bucketMs, 0);
    ASSERT_EQ(raw.buckets.size(), 5400u);
    EXPECT_EQ(raw.buckets[2], (HistoryBucket{kT0 + 4000, 1, 0, 12.0, 12.0, 12.0}));

    // A day, in 600 buckets at most: three-minute buckets (1440 / 600 rounded up).
    HistorySeries wide = f.reader.series("10.0.0.1", kT0, kT0 + kDay, 600);
    EXPECT_EQ(wide.bucketMs, 3 * kMinute);
    ASSERT_EQ(wide.buckets.size(), 60u); // three hours of checks
    const HistoryBucket& outage = wide.buckets[30]; // minutes 90 to 92
    EXPECT_EQ(outage.startMs, kT0 + 90 * kMinute);
    EXPECT_EQ(outage.checks, 90);
    EXPECT_EQ(outage.failures, 30);
    EXPECT_EQ(outage.rttMin, 10.0);
    EXPECT_EQ(outage.rttMax, 12.0);
    EXPECT_NEAR(*outage.rttAvg, 11.0, 1e-9);
    EXPECT_EQ(wide.availability.checks, 5400);
    EXPECT_EQ(wide.availability.successes, 5370);

    // A bucket of failures only has no round-trip figures.
    const auto minute = f.reader.minuteBuckets("10.0.0.1", kT0 + 90 * kMinute, kT0 + 91 * kMinute, 1);
    ASSERT_EQ(minute.size(), 1u);
    EXPECT_EQ(minute[0], (HistoryBucket{kT0 + 90 * kMinute, 30, 30, std::nullopt, std::nullopt, std::nullopt}));
}

// What the view reads out in place of the chart: the newest round trip
// (a failure after it does not hide it), the lowest and the highest.
TEST_F(KnownSeries, RoundTripSummaryReadsTheRangeInThreeFigures) {
    struct Case {
        std::int64_t from, to;
        std::optional<double> last, lowest, highest;
    };
    const std::vector<Case> cases = {
        {kT0, kT0 + 3 * kHour, 12.0, 10.0, 12.0},                           // check by check: the last is 12
        {kT0, kT0 + kDay, 11.0, 10.0, 12.0},                                // in buckets: the last bucket's mean
        {kT0 + 89 * kMinute, kT0 + 90 * kMinute + 30'000, 12.0, 10.0, 12.0}, // ends in failures: the last answer
        {kT0 + 90 * kMinute, kT0 + 91 * kMinute, std::nullopt, std::nullopt, std::nullopt}, // failures only
        {kT0 - kDay, kT0, std::nullopt, std::nullopt, std::nullopt},       // nothing
    };
    for (const Case& c : cases) {
        const RoundTripSummary s = summarizeRoundTrips(f.reader.series("10.0.0.1", c.from, c.to));
        EXPECT_EQ(s.lastMs.has_value(), c.last.has_value()) << c.from - kT0;
        if (s.lastMs && c.last) EXPECT_NEAR(*s.lastMs, *c.last, 1e-9) << c.from - kT0;
        EXPECT_EQ(s.lowestMs, c.lowest) << c.from - kT0;
        EXPECT_EQ(s.highestMs, c.highest) << c.from - kT0;
    }
}

// A file written by the program before round trips were kept in
// microseconds (six port checks of two hosts, every round trip 0 ms), plus
// one older check of 7 ms: a reader reads it as it is, and the first
// writer steps it up to microseconds, checks and roll-ups alike.
TEST(HistorySchema, AMillisecondFileReadsBeforeAndAfterItsStepUp) {
    TempDir dir;
    const auto file = dir / "history.db";
    std::filesystem::copy_file(std::filesystem::path(std::getenv("CORVANE_TEST_SOURCE_DIR")) /
                                   "tests/history/fixtures/history_v1.db",
                               file);
    std::int64_t firstMs = 0;
    {
        // Changed by hand, as it stands: a HistoryDb that may write would step it up.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        {
            SqlStatement version(raw, "PRAGMA user_version");
            ASSERT_TRUE(version.step());
            ASSERT_EQ(version.integer(0), 1);
        }
        {
            SqlStatement first(raw, "SELECT min(at_ms) FROM check_result");
            ASSERT_TRUE(first.step());
            firstMs = first.integer(0);
        }
        ASSERT_EQ(sqlite3_exec(raw,
                               "UPDATE check_result SET rtt_ms = 7 WHERE id = 1;"
                               "UPDATE check_minute SET rtt_sum = 7, rtt_max = 7 WHERE host_id = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    auto look = [&](HistoryDb& db) {
        HistoryReader reader(db);
        std::vector<CheckRecord> checks;
        reader.forEachCheck("127.0.0.1", INT64_MIN, INT64_MAX, [&](const CheckRecord& r) {
            checks.push_back(r);
            return true;
        });
        EXPECT_EQ(checks.size(), 3u);
        EXPECT_EQ(checks.at(0).rttUs, std::optional<std::int64_t>(7000));
        EXPECT_EQ(checks.at(1).rttUs, std::optional<std::int64_t>(0));
        // An hour seen through the minute roll-up: 7 ms over three checks.
        const auto buckets = reader.minuteBuckets("127.0.0.1", firstMs - 3600000, firstMs + 3600000, 60);
        EXPECT_EQ(buckets.size(), 1u);
        if (!buckets.empty()) {
            EXPECT_DOUBLE_EQ(*buckets[0].rttMax, 7.0);
            EXPECT_NEAR(*buckets[0].rttAvg, 7.0 / 3, 1e-9);
        }
        const auto failing = reader.series("127.0.0.8", firstMs - 1000, firstMs + 10000);
        EXPECT_EQ(failing.availability.checks, 3);
        EXPECT_EQ(failing.availability.successes, 0);
    };
    {
        HistoryDb reading(file, HistoryDb::Access::Read);
        look(reading); // version 1 as it is
        EXPECT_EQ(reading.schemaVersion(), 1);
    }
    {
        HistoryDb writing(file); // steps the file up
        EXPECT_EQ(writing.schemaVersion(), 2);
        look(writing);
        // New checks keep their fraction of a millisecond.
        HistoryWriter writer(writing);
        CheckRecord lan = check(firstMs + 5000, true, std::nullopt, "127.0.0.1");
        lan.rttUs = 137;
        writer.append({lan});
        HistoryReader reader(writing);
        const auto raw = reader.rawBuckets("127.0.0.1", firstMs + 5000, firstMs + 5001);
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_DOUBLE_EQ(*raw[0].rttAvg, 0.137);
    }
    HistoryDb again(file); // a second open changes nothing more
    EXPECT_EQ(again.schemaVersion(), 2);
    HistoryReader reader(again);
    std::vector<CheckRecord> checks;
    reader.forEachCheck("127.0.0.1", INT64_MIN, INT64_MAX, [&](const CheckRecord& r) {
        checks.push_back(r);
        return true;
    });
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks.at(0).rttUs, std::optional<std::int64_t>(7000));
}

TEST(HistoryRetention, DropsChecksPastTheAgeInSmallSteps) {
    HistoryFile f;
    std::vector<CheckRecord> batch;
    for (int i = 0; i < 1000; ++i) batch.push_back(check(kT0 + i * kMinute, true, 5)); // about 16.7 hours
    f.writer.append(batch);
    RetentionRule rule;
    rule.maxAge = std::chrono::hours(10);
    rule.rowsPerStep = 100;
    const std::int64_t now = kT0 + 1000 * kMinute; // keeps the last 600 minutes
    int steps = 0;
    HistoryWriter::StepResult r;
    std::int64_t deleted = 0;
    do {
        r = f.writer.retentionStep(now, rule);
        EXPECT_LE(r.deleted, 100);
        deleted += r.deleted;
        ASSERT_LT(++steps, 50);
    } while (r.more);
    EXPECT_EQ(deleted, 400);
    EXPECT_GE(steps, 4);
    EXPECT_EQ(f.count("SELECT count(*) FROM check_result"), 600);
    EXPECT_EQ(f.count("SELECT min(at_ms) FROM check_result"), now - 600 * kMinute);
    // The roll-up follows: no minute older than the oldest check is left.
    EXPECT_EQ(f.count("SELECT count(*) FROM check_minute"), 600);
    EXPECT_EQ(f.reader.availability("10.0.0.1", kT0, now).checks, 600);
    // Nothing more to do: a step removes nothing.
    EXPECT_EQ(f.writer.retentionStep(now, rule).deleted, 0);
}

TEST(HistoryRetention, SizeCapDropsTheOldestWhateverTheirAge) {
    HistoryFile f;
    std::vector<CheckRecord> batch;
    for (int i = 0; i < 60000; ++i) batch.push_back(check(kT0 + i * 1000LL, i % 7 != 0, 3));
    f.writer.append(batch);
    const std::uint64_t full = f.writer.liveBytes();
    RetentionRule rule;
    rule.maxBytes = full / 2;
    rule.rowsPerStep = 2000;
    const std::int64_t now = kT0 + kDay; // nothing is too old
    for (int steps = 0;; ++steps) {
        ASSERT_LT(steps, 100);
        if (!f.writer.retentionStep(now, rule).more) break;
    }
    EXPECT_LE(f.writer.liveBytes(), full / 2);
    const std::int64_t left = f.count("SELECT count(*) FROM check_result");
    EXPECT_GT(left, 20000);
    EXPECT_LT(left, 40000);
    // The newest survive, and the freed pages went back: the file shrank.
    EXPECT_EQ(f.count("SELECT max(at_ms) FROM check_result"), kT0 + 59999 * 1000LL);
    EXPECT_EQ(f.count("PRAGMA freelist_count"), 0);
}

} // namespace
