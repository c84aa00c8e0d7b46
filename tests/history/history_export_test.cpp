// Export of a small series, exact to the byte, from the library and from
// `corvane-cli history`; the time texts both read and write.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "history/history_export.h"
#include "platform/json_text.h"
#include "history/time_text.h"
#include "history/history_writer.h"
#include "platform/settings_store.h"
#include "history_fixture.h"
#include "support/cli_runner.h"

using namespace corvane;
using namespace corvane::test;

namespace {

std::vector<CheckRecord> smallSeries() {
    CheckRecord port = check(kT0 + 5000, true, 3);
    port.mode = RecordMode::Port;
    port.port = 80;
    port.ttl.reset();
    port.rttUs = 3125; // a LAN's fraction of a millisecond

    CheckRecord either = check(kT0 + 7250, false);
    either.mode = RecordMode::PingOrPort;
    either.port = 25;
    return {check(kT0, true, 12), check(kT0 + 2500, false), port, either,
            check(kT0 + 1000, true, 7, "another")};
}

const char* kCsv =
    "time,host,mode,port,success,rtt_ms,ttl\n"
    "2026-12-01T00:00:00.000Z,10.0.0.1,ping,,1,12.000,64\n"
    "2026-12-01T00:00:02.500Z,10.0.0.1,ping,,0,,\n"
    "2026-12-01T00:00:05.000Z,10.0.0.1,port,80,1,3.125,\n"
    "2026-12-01T00:00:07.250Z,10.0.0.1,ping+port,25,0,,\n";

const char* kJsonMiddle =
    "[\n"
    "{\"time\":\"2026-12-01T00:00:02.500Z\",\"host\":\"10.0.0.1\",\"mode\":\"ping\",\"port\":null,"
    "\"success\":false,\"rtt_ms\":null,\"ttl\":null},\n"
    "{\"time\":\"2026-12-01T00:00:05.000Z\",\"host\":\"10.0.0.1\",\"mode\":\"port\",\"port\":80,"
    "\"success\":true,\"rtt_ms\":3.125,\"ttl\":null}\n"
    "]\n";

TEST(HistoryExport, CsvAndJsonExactForASmallSeries) {
    HistoryFile f;
    f.writer.append(smallSeries());
    std::ostringstream csv;
    EXPECT_EQ(exportChecks(f.reader, "10.0.0.1", INT64_MIN, INT64_MAX, ExportFormat::Csv, csv), 4);
    EXPECT_EQ(csv.str(), kCsv);

    std::ostringstream json;
    EXPECT_EQ(exportChecks(f.reader, "10.0.0.1", kT0 + 2500, kT0 + 7250, ExportFormat::Json, json), 2);
    EXPECT_EQ(json.str(), kJsonMiddle);

    std::ostringstream none;
    EXPECT_EQ(exportChecks(f.reader, "nobody", INT64_MIN, INT64_MAX, ExportFormat::Json, none), 0);
    EXPECT_EQ(none.str(), "[]\n");
}

TEST(HistoryExport, HostTextsAreQuotedAndEscaped) {
    EXPECT_EQ(csvField("plain.host"), "plain.host");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    // Only well-formed UTF-8 passes: a lead byte past U+10FFFF, a cut
    // sequence and an encoded surrogate each become U+FFFD.
    EXPECT_EQ(jsonString("\xc3\xa9|\xf8\x88\x80|\xe2\x82|\xed\xa0\x80"),
              "\"\xc3\xa9|\\ufffd\\ufffd\\ufffd|\\ufffd\\ufffd|\\ufffd\\ufffd\\ufffd\"");
}

struct TzScope {
    std::optional<std::string> old;
    explicit TzScope(const char* tz) {
        if (const char* v = std::getenv("TZ")) old = v;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TzScope() {
        if (old) ::setenv("TZ", old->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
};

TEST(HistoryTimeText, ReadsIsoTimesLocalUtcAndWithOffsets) {
    TzScope tz("XST-9"); // nine hours east of UTC, no daylight saving
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    const std::vector<Case> cases = {
        {"2026-12-01T00:00:00Z", kT0},
        {"2026-12-01T00:00:00.25Z", kT0 + 250},
        {"2026-12-01 09:00", kT0},                  // local
        {"2026-12-01T09:00:05", kT0 + 5000},        // local
        {"2026-12-01", kT0 - 9 * kHour},            // local midnight
        {"2026-12-01T01:30:00+01:30", kT0},
        {"2026-11-30T23:00:00-0100", kT0},
        {"2026-02-30T00:00:00Z", std::nullopt},     // no such day
        {"2026-12-01T24:00Z", std::nullopt},
        {"2026-12-01T08:30:60Z", std::nullopt},     // no 61st second, in UTC
        {"2026-12-01T08:30:60", std::nullopt},      // nor in local time
        {"2026-12-01T08:30:59", kT0 - 30 * 60'000 + 59'000},
        {"2026-12-01T00:00:00Q", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-12-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseIsoTime(c.text), c.ms) << c.text;
    EXPECT_EQ(isoUtc(kT0 + 61'001), "2026-12-01T00:01:01.001Z");
}

// corvane-cli on the store in `home`, in a time zone of UTC+9.
CliOptions storeIn(const std::filesystem::path& home) {
    return {.env = {{"CORVANE_HOME", home.string()}, {"TZ", "XST-9"}}};
}

std::string shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += a + " ";
    return text;
}

TEST(HistoryCli, ExportsTheRecordedChecksOfOneHost) {
    HistoryFile f;
    f.writer.append(smallSeries());
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int exit;
    };
    const std::vector<Case> cases = {
        {{"history", "10.0.0.1"}, kCsv, 0},
        {{"history", "10.0.0.1", "--csv"}, kCsv, 0},
        // Local start (09:00:02.500 at UTC+9), UTC end: the end is excluded.
        {{"history", "10.0.0.1", "--json", "--since", "2026-12-01T09:00:02.500", "--until", "2026-12-01T00:00:07.250Z"},
         kJsonMiddle, 0},
        {{"history", "nobody", "--json"}, "[]\n", 0},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args, storeIn(f.dir.path()));
        EXPECT_EQ(r.out, c.out) << shown(c.args);
        EXPECT_EQ(r.status, c.exit) << shown(c.args);
    }
    const std::vector<std::vector<std::string>> bad = {
        {"history"}, {"history", "10.0.0.1", "--csv", "--json"}, {"history", "10.0.0.1", "--since", "tomorrow"},
        {"history", "a", "b"}};
    for (const auto& args : bad) {
        const CliResult r = runCli(args, storeIn(f.dir.path()));
        EXPECT_EQ(r.status, 2) << shown(args);
        EXPECT_NE(r.printed().find("usage: corvane-cli history"), std::string::npos) << r.out << r.err;
    }
    EXPECT_NE(runCli({"--help"}).out.find("T is ISO 8601"), std::string::npos);
}

TEST(HistoryCli, NoHistoryYetIsAnEmptyExport) {
    TempDir dir;
    const CliResult r = runCli({"history", "h"}, {.env = {{"CORVANE_HOME", dir.path().string()}}});
    EXPECT_EQ(r.out, "time,host,mode,port,success,rtt_ms,ttl\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "history.db"));
}

struct stat statOf(const std::filesystem::path& p) {
    struct stat st{};
    ::lstat(p.c_str(), &st);
    return st;
}

std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The commands that only read open the files read-only: no mode, content
// or side file changes, not through a link, not for another user.
TEST(HistoryCli, ReadingCommandsChangeNothingOnDisk) {
    TempDir dir;
    {
        HistoryDb db(dir / "history.db");
        HistoryWriter(db).append(smallSeries());
        SettingsStore(dir / "settings.db").writeValue(hostListKey(), "10.0.0.1", "");
    }
    const char* hostsList = "10.0.0.1                       ping         enabled   -\n";
    struct Case {
        std::string name;
        mode_t mode;
        std::vector<std::string> runAs; // a command the command runs under
    };
    std::vector<Case> cases{{"read-only for all", 0444, {}}, {"owner only", 0600, {}}};
    // Another user: a folder it may not write, so SQLite cannot leave a lock file beside.
    const bool root = ::geteuid() == 0;
    if (root) cases.push_back({"another user", 0444, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}});
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (const Case& c : cases) {
        for (const char* file : {"history.db", "settings.db"}) ASSERT_EQ(::chmod((dir / file).c_str(), c.mode), 0);
        const auto before = namesIn(dir.path());
        const struct stat history = statOf(dir / "history.db"), settings = statOf(dir / "settings.db");
        CliOptions options = storeIn(dir.path());
        options.launcher = c.runAs;
        for (auto [args, out] : {std::pair{std::vector<std::string>{"history", "10.0.0.1"}, std::string(kCsv)},
                                 std::pair{std::vector<std::string>{"hosts", "list"}, std::string(hostsList)}}) {
            const CliResult r = runCli(args, options);
            EXPECT_EQ(r.out, out) << c.name;
            EXPECT_EQ(r.err, "") << c.name;
            EXPECT_EQ(r.status, 0) << c.name;
        }
        for (auto [file, was] : {std::pair{"history.db", history}, std::pair{"settings.db", settings}}) {
            const struct stat now = statOf(dir / file);
            EXPECT_EQ(now.st_mode, was.st_mode) << c.name << " " << file;
            EXPECT_EQ(now.st_size, was.st_size) << c.name << " " << file;
            EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec) << c.name << " " << file;
            EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << c.name << " " << file;
        }
        EXPECT_EQ(namesIn(dir.path()), before) << c.name;
    }

    // Through links: the targets keep their modes (the files are ours, 0640).
    TempDir linked;
    for (const char* file : {"history.db", "settings.db"}) {
        ASSERT_EQ(::chmod((dir / file).c_str(), 0640), 0);
        std::filesystem::create_symlink(dir / file, linked / file);
    }
    for (auto [args, out] : {std::pair{std::vector<std::string>{"history", "10.0.0.1"}, std::string(kCsv)},
                             std::pair{std::vector<std::string>{"hosts", "list"}, std::string(hostsList)}}) {
        const CliResult r = runCli(args, storeIn(linked.path()));
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }
    for (const char* file : {"history.db", "settings.db"}) EXPECT_EQ(statOf(dir / file).st_mode & 0777, 0640u) << file;
    // A missing store lists nothing and makes nothing.
    TempDir empty;
    const CliResult listed = runCli({"hosts", "list"}, {.env = {{"CORVANE_HOME", empty.path().string()}}});
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(namesIn(empty.path()).empty());
}

} // namespace
