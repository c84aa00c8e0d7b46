// The registry's text as Prometheus's own checker reads it, and the
// numbers and labels in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "metrics/metrics_registry.h"
#include "support/shell_output.h"
#include "support/temp_dir.h"

using namespace corvane;
using namespace corvane::test;

namespace {

struct Checked {
    int exitCode = -1;
    std::string output;
};

// `promtool check metrics` on the text, fed on its standard input.
Checked promtoolCheck(const std::string& text) {
    TempDir dir;
    std::ofstream(dir / "metrics.txt", std::ios::binary) << text;
    int status = -1;
    Checked c;
    c.output = shellOutput("promtool check metrics < '" + (dir / "metrics.txt").string() + "' 2>&1", &status);
    if (status != -1 && WIFEXITED(status)) c.exitCode = WEXITSTATUS(status);
    return c;
}

bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& piece) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(piece) != std::string::npos) out.push_back(line);
    return out;
}

// A registry with two hosts, one watched two ways, and alerts through two channels.
void recordBusyDay(MetricsRegistry& r) {
    r.checkDone({"alpha", "ping", true, 0.00390625, 1797156000.5});
    r.checkDone({"alpha", "ping", true, 0.0078125, 1797156010.25});
    r.checkDone({"alpha", "S:443", false, std::nullopt, 1797156011});
    r.checkDone({"beta", "A:25", false, std::nullopt, 1797156012});
    r.checkDone({"beta", "A:25", true, 0.3, 1797156020});
    r.alertDone("beta", "mail", true);
    r.alertDone("beta", "webhook", false);
    r.alertDone("beta", "webhook", true);
    r.passDone(12.5);
    r.passDone(0.0625);
}

std::string busyText() {
    MetricsRegistry r("2.6");
    recordBusyDay(r);
    return r.render();
}

} // namespace

TEST(MetricsRegistry, PromtoolAcceptsTheTextAndItHoldsEachValue) {
    const std::string text = busyText();
    const Checked c = promtoolCheck(text);
    EXPECT_EQ(c.exitCode, 0) << c.output << "\n" << text;
    EXPECT_EQ(c.output, "") << text;

    for (const char* line : {
             "corvane_build_info{version=\"2.6\"} 1",
             "corvane_up{host=\"alpha\",mode=\"S:443\"} 0",
             "corvane_up{host=\"alpha\",mode=\"ping\"} 1",
             "corvane_up{host=\"beta\",mode=\"A:25\"} 1",
             "corvane_checks_total{host=\"alpha\",mode=\"ping\",result=\"ok\"} 2",
             "corvane_checks_total{host=\"alpha\",mode=\"ping\",result=\"failed\"} 0",
             "corvane_checks_total{host=\"alpha\",mode=\"S:443\",result=\"failed\"} 1",
             "corvane_checks_total{host=\"beta\",mode=\"A:25\",result=\"failed\"} 1",
             "corvane_check_duration_seconds_bucket{host=\"alpha\",mode=\"ping\",le=\"0.0025\"} 0",
             "corvane_check_duration_seconds_bucket{host=\"alpha\",mode=\"ping\",le=\"0.005\"} 1",
             "corvane_check_duration_seconds_bucket{host=\"alpha\",mode=\"ping\",le=\"0.025\"} 2",
             "corvane_check_duration_seconds_bucket{host=\"alpha\",mode=\"ping\",le=\"+Inf\"} 2",
             "corvane_check_duration_seconds_sum{host=\"alpha\",mode=\"ping\"} 0.01171875",
             "corvane_check_duration_seconds_count{host=\"alpha\",mode=\"ping\"} 2",
             "corvane_check_duration_seconds_count{host=\"beta\",mode=\"A:25\"} 1",
             "corvane_last_check_timestamp_seconds{host=\"alpha\"} 1797156011",
             "corvane_last_check_timestamp_seconds{host=\"beta\"} 1797156020",
             "corvane_alerts_total{channel=\"mail\",host=\"beta\",result=\"sent\"} 1",
             "corvane_alerts_total{channel=\"webhook\",host=\"beta\",result=\"failed\"} 1",
             "corvane_alerts_total{channel=\"webhook\",host=\"beta\",result=\"sent\"} 1",
             "corvane_pass_duration_seconds_bucket{le=\"0.1\"} 1",
             "corvane_pass_duration_seconds_bucket{le=\"10\"} 1",
             "corvane_pass_duration_seconds_bucket{le=\"30\"} 2",
             "corvane_pass_duration_seconds_bucket{le=\"+Inf\"} 2",
             "corvane_pass_duration_seconds_sum 12.5625",
             "corvane_pass_duration_seconds_count 2",
         })
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    // A mode that never had a round trip has no histogram.
    EXPECT_TRUE(linesWith(text, "corvane_check_duration_seconds_count{host=\"alpha\",mode=\"S:443\"").empty());
}

TEST(MetricsRegistry, FamiliesComeInAFixedOrderWithSortedSeries) {
    const std::string text = busyText();
    std::size_t last = 0;
    for (const char* name : {"corvane_build_info", "corvane_up", "corvane_checks_total",
                             "corvane_check_duration_seconds", "corvane_last_check_timestamp_seconds",
                             "corvane_alerts_total", "corvane_pass_duration_seconds"}) {
        const std::string help = std::string("# HELP ") + name + " ";
        const std::size_t at = text.find(help);
        ASSERT_NE(at, std::string::npos) << name;
        if (at != 0) {
            EXPECT_GT(at, last) << name;
        }
        EXPECT_NE(text.find(std::string("# TYPE ") + name + " "), std::string::npos) << name;
        last = at;
    }
    const auto up = linesWith(text, "corvane_up{");
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_EQ(text, busyText());
}

TEST(MetricsRegistry, KeepOnlyDropsEverySeriesOfAnotherHost) {
    MetricsRegistry r("2.6");
    recordBusyDay(r);
    r.keepOnly({"beta", "gamma"});
    const std::string text = r.render();
    EXPECT_TRUE(linesWith(text, "host=\"alpha\"").empty()) << text;
    for (const char* family : {"corvane_up{", "corvane_checks_total{", "corvane_check_duration_seconds_count{",
                               "corvane_last_check_timestamp_seconds{", "corvane_alerts_total{"})
    {
        bool kept = false;
        for (const std::string& line : linesWith(text, "host=\"beta\""))
            kept = kept || line.rfind(family, 0) == 0;
        EXPECT_TRUE(kept) << family << "\n" << text;
    }
    // The passes are not a host's.
    EXPECT_TRUE(hasLine(text, "corvane_pass_duration_seconds_count 2"));

    r.keepOnly({});
    const std::string empty = r.render();
    EXPECT_TRUE(linesWith(empty, "host=").empty()) << empty;
    EXPECT_EQ(promtoolCheck(empty).exitCode, 0);
}

TEST(MetricsRegistry, LabelValuesAreEscaped) {
    struct Case {
        std::string host, label;
    };
    const Case cases[] = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\hosts\\web", "C:\\\\hosts\\\\web"},
        {"two\nlines", "two\\nlines"},
        {"tab\there", "tab\there"},
        {"h\xc3\xb6st", "h\xc3\xb6st"},           // UTF-8 stays
        {"bad\xff" "byte", "bad\xef\xbf\xbd" "byte"}, // a stray byte becomes U+FFFD
    };
    MetricsRegistry r("1.0 \"beta\"");
    for (const Case& c : cases) r.checkDone({c.host, "ping", true, 0.001, 1797156000});
    const std::string text = r.render();
    for (const Case& c : cases)
        EXPECT_TRUE(hasLine(text, "corvane_up{host=\"" + c.label + "\",mode=\"ping\"} 1")) << c.label << "\n" << text;
    EXPECT_TRUE(hasLine(text, "corvane_build_info{version=\"1.0 \\\"beta\\\"\"} 1"));
    const Checked checked = promtoolCheck(text);
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(checked.output, "");
}

TEST(MetricsRegistry, BucketsCountValuesUpToTheirBound) {
    struct Case {
        double seconds;
        const char* firstLe; // the lowest bucket that counts it
    };
    const Case cases[] = {{0.0, "0.001"}, {0.001, "0.001"}, {0.0010001, "0.0025"}, {1, "1"}, {19.9, "20"},
                          {20, "20"},     {20.5, "+Inf"}};
    for (const Case& c : cases) {
        MetricsRegistry r("2.6");
        r.checkDone({"h", "ping", true, c.seconds, 1});
        const std::string text = r.render();
        bool counted = false;
        for (const std::string& line : linesWith(text, "corvane_check_duration_seconds_bucket{")) {
            if (line.find(std::string("le=\"") + c.firstLe + "\"") != std::string::npos) counted = true;
            EXPECT_EQ(line.back(), counted ? '1' : '0') << c.seconds << ": " << line;
        }
        EXPECT_TRUE(counted) << c.seconds;
    }
}

TEST(MetricsRegistry, CountsEveryCheckFromManyThreadsWhileRendering) {
    MetricsRegistry r("2.6");
    constexpr int kThreads = 4, kChecks = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&r, t] {
            for (int i = 0; i < kChecks; ++i)
                r.checkDone({"host" + std::to_string(i % 50), "ping", (i + t) % 3 != 0, 0.002, 1797156000.0 + i});
        });
    std::thread scraper([&r] {
        for (int i = 0; i < 50; ++i) (void)r.render();
    });
    for (auto& t : threads) t.join();
    scraper.join();
    std::uint64_t total = 0;
    for (const std::string& line : linesWith(r.render(), "corvane_checks_total{"))
        total += std::stoull(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(total, std::uint64_t{kThreads} * kChecks);
}

TEST(MetricsRegistry, TenThousandHostsRenderEachOnce) {
    MetricsRegistry r("2.6");
    for (int i = 0; i < 10000; ++i)
        r.checkDone({"host-" + std::to_string(i) + ".example.net", i % 2 ? "ping" : "S:22", i % 7 != 0, 0.0125,
                     1797156000});
    const std::string text = r.render();
    EXPECT_EQ(linesWith(text, "corvane_up{").size(), 10000u);
    EXPECT_EQ(linesWith(text, "corvane_check_duration_seconds_count{").size(), 10000u);
    EXPECT_TRUE(hasLine(text, "corvane_up{host=\"host-9999.example.net\",mode=\"ping\"} 1"));
}
