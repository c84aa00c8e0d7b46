// The service scan over 127.61.x.y addresses (all of 127.0.0.0/8 answers on
// Linux) with listeners the tests bind on chosen addresses and ports.
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "platform/desktop.h"
#include "scan/service_grid.h"
#include "scan/service_scan.h"
#include "absent_hosts_scan.h"
#include "read_file.h"
#include "service_loopback.h"
#include "support/test_doubles.h"
#include "support/netns.h"
#include "support/unanswered_link.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using Names = std::vector<std::string>;

using test::readFile;

ServiceScanRange range(const char* a, const char* b, const char* c, int first, int last) {
    return {a, b, c, first, last};
}

class ServiceScan : public ::testing::Test {
protected:
    std::filesystem::path logPath() const { return dir.path / "service.log"; }
    ServiceScanJob job(ServiceScanRange r, ServiceLists services) {
        ServiceScanJob j{r, std::move(services)};
        j.logPath = logPath();
        return j;
    }
    TempDir dir;
    ServiceGrid grid;
    ServiceGridSink sink{grid};
    RecordingOpener opener;
};

TEST_F(ServiceScan, GridAndLogLineForLine) {
    Socket ftp1 = listenOn("127.61.5.1");
    const unsigned short ftpPort = portOf(ftp1.get());
    Socket ftp3 = listenOn("127.61.5.3", ftpPort);
    Socket echo3 = listenOn("127.61.5.3");
    const unsigned short echoPort = portOf(echo3.get());
    ServiceLists services{{"FTP", "Echo"}, {std::to_string(ftpPort), std::to_string(echoPort)}};
    grid.setServices(services);

    EXPECT_EQ(runServiceScan(job(range("127", "61", "5", 1, 4), services), sink, &opener, {}),
              ServiceScanEnd::Completed);

    EXPECT_EQ(readFile(logPath()),
              "From:127.61.5.1  To:127.61.5.4\r\n"
              "-,FTP,Echo,\r\n"
              "127.61.5.1,Y,N,\r\n"
              "127.61.5.2,N,N,\r\n"
              "127.61.5.3,Y,Y,\r\n"
              "127.61.5.4,N,N,\r\n"
              "End.\r\n");
    ASSERT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.row(0), (Names{"", "FTP", "Echo"}));
    EXPECT_EQ(grid.row(1), (Names{"127.61.5.1", "FTP", "-"}));
    EXPECT_EQ(grid.row(2), (Names{"127.61.5.2", "-", "-"}));
    EXPECT_EQ(grid.row(3), (Names{"127.61.5.3", "FTP", "Echo"}));
    EXPECT_EQ(grid.row(4), (Names{"127.61.5.4", "-", "-"}));
    EXPECT_TRUE(sink.completed());
    EXPECT_EQ(opener.opened(), Names{logPath().string()});
    // The row count comes first, then each address before its results.
    const Names reports = sink.reports();
    EXPECT_EQ(reports.front(), "rows 5");
    EXPECT_EQ(reports[1], "cell 1 0 127.61.5.1");
    EXPECT_EQ(reports[2], "cell 1 1 FTP");
    EXPECT_EQ(reports.back(), "completed");
}

TEST_F(ServiceScan, SingleAddressWithTableServicesSharingAPort) {
    // ICQ and the terminal client share 40000; "Wingate " keeps its blank.
    Socket icq = listenOn("127.61.6.2", 40000);
    Socket wingate = listenOn("127.61.6.2", 1080);
    ServiceSelection selection;
    for (const char* box : {"ChkC7", "ChkC5", "ChkC1", "ChkC4"}) selection.setChecked(box, true);
    ServiceLists services = selection.chosen();

    ASSERT_EQ(runServiceScan(job(range("127", "61", "6", 2, 2), services), sink, &opener, {}),
              ServiceScanEnd::Completed);
    EXPECT_EQ(readFile(logPath()),
              "From:127.61.6.2  To:127.61.6.2\r\n"
              "-,ICQ,Wingate ,MS Win2000 Terminal client,Tomcat,\r\n"
              "127.61.6.2,Y,Y,Y,N,\r\n"
              "End.\r\n");
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.row(1).size(), 1u); // no header built: only the address column is there
}

TEST_F(ServiceScan, RewritesAnEarlierLog) {
    { std::ofstream(logPath()) << "an older and much longer log than the next one\r\n"; }
    Socket closed = closedPort("127.61.10.1");
    ServiceLists services{{"X"}, {std::to_string(portOf(closed.get()))}};
    runServiceScan(job(range("127", "61", "10", 1, 1), services), sink, &opener, {});
    EXPECT_EQ(readFile(logPath()), "From:127.61.10.1  To:127.61.10.1\r\n-,X,\r\n127.61.10.1,N,\r\nEnd.\r\n");
}

TEST_F(ServiceScan, LogThatCannotBeCreatedEndsTheScanQuietly) {
    ServiceScanJob j = job(range("127", "61", "11", 1, 3), {{"X"}, {"9"}});
    j.logPath = dir.path / "missing-folder" / "service.log";
    EXPECT_EQ(runServiceScan(j, sink, &opener, {}), ServiceScanEnd::LogNotCreated);
    EXPECT_EQ(sink.reports(), Names{"rows 4"});
    EXPECT_TRUE(opener.opened().empty());
}

TEST_F(ServiceScan, FailedWriteEndsTheScanAndStillOpensTheLog) {
    Socket closed = closedPort("127.61.12.1");
    ServiceLists services{{"X"}, {std::to_string(portOf(closed.get()))}};
    grid.setServices(services);
    // A file size limit makes the log full after 60 bytes (EFBIG instead of the signal).
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ServiceScanEnd end = runServiceScan(job(range("127", "61", "12", 1, 3), services), sink, &opener, {});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(end, ServiceScanEnd::LogWriteFailed);
    const std::string full = "From:127.61.12.1  To:127.61.12.3\r\n-,X,\r\n127.61.12.1,N,\r\n127.61.12.2,";
    EXPECT_EQ(readFile(logPath()), full.substr(0, 60));
    EXPECT_EQ(grid.cell(1, 1), "-");
    EXPECT_EQ(grid.cell(2, 0), ""); // the scan ended at the failed write
    EXPECT_FALSE(sink.completed());
    EXPECT_EQ(opener.opened(), Names{logPath().string()});
}

// Stops the scan from its own sink when a given cell arrives.
class StoppingSink : public ServiceGridSink {
public:
    StoppingSink(ServiceGrid& grid, std::string trigger) : ServiceGridSink(grid), trigger_(std::move(trigger)) {}
    ServiceScanRunner* thread = nullptr;
    void setCell(int row, int column, const std::string& text) override {
        ServiceGridSink::setCell(row, column, text);
        if ("cell " + std::to_string(row) + " " + std::to_string(column) + " " + text == trigger_) thread->stop();
    }

private:
    std::string trigger_;
};

TEST_F(ServiceScan, StopAfterAProbeLeavesTheUnfinishedLogAndOpensIt) {
    Socket closed = closedPort("127.61.7.2");
    const std::string port = std::to_string(portOf(closed.get()));
    StoppingSink stopping(grid, "cell 2 1 -");
    ServiceScanRunner th(stopping, &opener);
    stopping.thread = &th;
    th.start(job(range("127", "61", "7", 1, 5), {{"A", "B"}, {port, port}}));
    th.wait();

    EXPECT_EQ(th.lastEnd(), ServiceScanEnd::Stopped);
    EXPECT_EQ(readFile(logPath()),
              "From:127.61.7.1  To:127.61.7.5\r\n"
              "-,A,B,\r\n"
              "127.61.7.1,N,N,\r\n"
              "127.61.7.2,N,");
    EXPECT_FALSE(stopping.completed());
    EXPECT_EQ(grid.cell(2, 2), "");
    EXPECT_EQ(grid.cell(3, 0), "");
    EXPECT_EQ(opener.opened(), Names{logPath().string()});
}

// Waits until the sink has seen a report.
void waitForReport(const ServiceGridSink& sink, const std::string& report) {
    for (int i = 0; i < 2000; ++i) {
        Names r = sink.reports();
        if (std::find(r.begin(), r.end(), report) != r.end()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "no report " << report;
}

TEST_F(ServiceScan, StopAbandonsAProbeInFlightWithoutAResult) {
    SilentListener silent("127.61.8.1");
    ServiceScanRunner th(sink, &opener);
    const auto started = std::chrono::steady_clock::now();
    ServiceScanJob j = job(range("127", "61", "8", 1, 3), {{"Silent"}, {std::to_string(silent.port)}});
    j.connectTimeout = kConnectTimeout; // the platform's fixed wait: the probe is surely in flight
    th.start(j);
    waitForReport(sink, "cell 1 0 127.61.8.1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let the connect begin
    EXPECT_TRUE(th.running());
    th.stop();
    th.stopAndJoin();

    EXPECT_LT(std::chrono::steady_clock::now() - started, kConnectTimeout - std::chrono::seconds(5));
    EXPECT_FALSE(th.running());
    EXPECT_EQ(readFile(logPath()), "From:127.61.8.1  To:127.61.8.3\r\n-,Silent,\r\n127.61.8.1,");
    EXPECT_EQ(grid.cell(1, 1), "");
    EXPECT_EQ(opener.opened().size(), 1u);
}

TEST_F(ServiceScan, StartWhileRunningStopsTheRunningScanFirst) {
    SilentListener silent("127.61.9.1");
    ServiceScanRunner th(sink, &opener);
    ServiceScanJob silentJob = job(range("127", "61", "9", 1, 2), {{"Silent"}, {std::to_string(silent.port)}});
    silentJob.connectTimeout = kConnectTimeout;
    th.start(silentJob);
    waitForReport(sink, "cell 1 0 127.61.9.1");

    Socket open = listenOn("127.61.9.7");
    th.start(job(range("127", "61", "9", 7, 7), {{"Open"}, {std::to_string(portOf(open.get()))}}));
    th.wait();

    EXPECT_EQ(th.lastEnd(), ServiceScanEnd::Completed);
    EXPECT_EQ(opener.opened().size(), 2u); // the stopped scan's log, then the new one
    EXPECT_EQ(readFile(logPath()), "From:127.61.9.7  To:127.61.9.7\r\n-,Open,\r\n127.61.9.7,Y,\r\nEnd.\r\n");
}

// Forty addresses, five services, probed many at once: open, refused and
// silent ports mixed, so the results come in out of order. The grid and the
// log still read exactly as one probe at a time would write them, and a
// stop keeps exactly the prefix written so far.
class ConcurrentServiceScan : public ServiceScan {
protected:
    static constexpr int kAddresses = 40;
    void SetUp() override {
        closed_ = closedPort("127.61.20.1");
        const std::string refused = std::to_string(portOf(closed_.get()));
        // Open on every third address; silent on every thirteenth (a full accept queue).
        Socket first = listenOn("127.61.20.1");
        openPort_ = portOf(first.get());
        silent_.push_back(std::make_unique<SilentListener>("127.61.20.2"));
        silentPort_ = silent_.front()->port;
        for (int d = 1; d <= kAddresses; ++d) {
            const std::string ip = "127.61.20." + std::to_string(d);
            if (d % 3 == 1) open_.push_back(d == 1 ? std::move(first) : listenOn(ip, openPort_));
            if (d % 13 == 2 && d != 2) silent_.push_back(std::make_unique<SilentListener>(ip, silentPort_));
        }
        services_ = {{"Web", "Shut", "Quiet", "Web2", "NoPort"},
                     {std::to_string(openPort_), refused, std::to_string(silentPort_), std::to_string(openPort_), "x"}};
        grid.setServices(services_);
    }

    // What a sequential scan writes: the whole log.
    std::string expectedLog() const {
        std::string log = "From:127.61.20.1  To:127.61.20." + std::to_string(kAddresses) + "\r\n-,Web,Shut,Quiet,Web2,NoPort,";
        for (int d = 1; d <= kAddresses; ++d) {
            const char* open = d % 3 == 1 ? "Y," : "N,";
            log += "\r\n127.61.20." + std::to_string(d) + "," + open + "N,N," + open + "N,";
        }
        return log + "\r\nEnd.\r\n";
    }
    Names expectedRow(int d) const {
        const std::string open = d % 3 == 1 ? "Web" : "-";
        return {"127.61.20." + std::to_string(d), open, "-", "-", d % 3 == 1 ? "Web2" : "-", "-"};
    }

    Socket closed_;
    unsigned short openPort_ = 0, silentPort_ = 0;
    std::vector<Socket> open_;
    std::vector<std::unique_ptr<SilentListener>> silent_;
    ServiceLists services_;
};

TEST_F(ConcurrentServiceScan, GridAndLogAreThoseOfOneProbeAtATime) {
    ServiceScanJob j = job(range("127", "61", "20", 1, kAddresses), services_);
    j.connectTimeout = std::chrono::milliseconds(3000); // fixed: each silent probe waits it out once
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(runServiceScan(j, sink, &opener, {}), ServiceScanEnd::Completed);
    // Three silent probes one after the other would take 9 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(7000));
    EXPECT_EQ(readFile(logPath()), expectedLog());
    for (int d = 1; d <= kAddresses; ++d) EXPECT_EQ(grid.row(d), expectedRow(d)) << d;
    // Every cell in order: the address, then its services left to right.
    Names reports = sink.reports();
    ASSERT_EQ(reports.size(), 1u + kAddresses * 6u + 1u);
    size_t i = 1;
    for (int d = 1; d <= kAddresses; ++d)
        for (int c = 0; c <= 5; ++c)
            ASSERT_EQ(reports[i++], "cell " + std::to_string(d) + " " + std::to_string(c) + " " + expectedRow(d)[c]);
}

TEST_F(ConcurrentServiceScan, StopKeepsExactlyThePrefixWritten) {
    // Row 15 has the silent port (15 % 13 == 2) and row 10 an open one.
    for (const char* trigger : {"cell 15 3 -", "cell 10 1 Web", "cell 12 0 127.61.20.12"}) {
        ServiceGrid g;
        g.setServices(services_);
        StoppingSink stopping(g, trigger);
        ServiceScanRunner th(stopping, &opener);
        stopping.thread = &th;
        th.start(job(range("127", "61", "20", 1, kAddresses), services_));
        th.wait();
        ASSERT_EQ(th.lastEnd(), ServiceScanEnd::Stopped) << trigger;

        // The log ends right after the triggering cell's piece; the grid holds the same prefix.
        const Names reports = stopping.reports();
        ASSERT_EQ(reports.back(), trigger);
        std::istringstream last(trigger);
        std::string word;
        int row = 0, column = 0;
        last >> word >> row >> column;
        const std::string full = expectedLog();
        const std::string rowStart = "\r\n127.61.20." + std::to_string(row) + ",";
        const size_t at = full.find(rowStart) + rowStart.size() + 2 * static_cast<size_t>(column);
        EXPECT_EQ(readFile(logPath()), full.substr(0, at)) << trigger;
        for (int d = 1; d < row; ++d) EXPECT_EQ(g.row(d), expectedRow(d)) << trigger;
        for (int c = 0; c <= 5; ++c) EXPECT_EQ(g.cell(row, c), c <= column ? expectedRow(row)[c] : "") << trigger;
        EXPECT_EQ(g.cell(row + 1, 0), "") << trigger;
    }
}

// Absent hosts on the local link: once the kernel reports an address
// unreachable, its remaining services are "-" at once. Twenty-seven
// services and a fixed 20 s time-out: waiting per service, or even per
// address, would take far longer than resolution giving up a few times.
TEST(ServiceScanUnreachable, AnAbsentAddressEndsAllItsServicesAtOnce) {
    auto result = test::inNetworkNamespace([] {
        if (!test::addUnansweredLink(500)) return std::string("no link");
        return test::scanOfAbsentHosts({"10", "201", "0", 2, 4}, {"10.201.0.2", "10.201.0.3", "10.201.0.4"});
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
    EXPECT_EQ(*result, "completed|all N|early");
}

} // namespace
} // namespace corvane
