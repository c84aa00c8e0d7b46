// The scan report "port.log": its exact text after a small real scan, and
// the Save button's rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "loopback_namespace.h"
#include "platform/desktop.h"
#include "scan/all_port_scan.h"
#include "scan/port_report.h"
#include "scan_recorder.h"
#include "support/temp_dir.h"
#include "support/test_doubles.h"

namespace corvane {
namespace {

using test::RecordingSink;
using test::TempDir;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string header(SystemTime now, const std::string& host) {
    return "Date and Time:" + shortDate(now) + " " + longTime(now) + " \r\n\r\nIP:" + host +
           "\r\n\r\nTcp Port Report\r\nTcpPort,Desc,Service(Default)\r\n\r\n";
}

TEST(PortReport, WritesTheListsOfASmallScan) {
    REQUIRE_PRIVATE_LOOPBACK();
    test::TcpListener ftp(21), ssh(22), smtp(25);
    test::UdpResponder echo(7, 1), commplex(5000, 3);
    RecordingSink sink;
    AllPortScan scan(sink);
    AllPortScanRequest request = test::hostRequest("127.0.0.1");
    request.tcpOptions.firstPort = 19;
    request.tcpOptions.lastPort = 26;
    request.udpOptions.firstPort = 5;
    request.udpOptions.lastPort = 8;
    ASSERT_NE(scan.start(request), 0u);
    ASSERT_TRUE(sink.waitFinished(1, 1));

    PortScanLists lists;
    for (const auto& r : sink.tcp) lists.showTcpResult(r.result.port, r.result.code);
    // In port order, whatever order the probes finished in.
    const std::string tcpLines = "21,Open,File Transfer [Control](FTP)\r\n"
                                 "22,Open,SSH Remote Login Protocol\r\n"
                                 "25,Open,Simple Mail Transfer (Smtp)\r\n";
    for (const auto& r : sink.udp) lists.showUdpResult(r.result.port, r.result.code);
    lists.showUdpResult(5000, ProbeUdpPort(5000, "127.0.0.1"));

    TempDir dir;
    RecordingOpener opener;
    const SystemTime now = std::chrono::system_clock::now();
    const PortReportSaved saved = savePortReport(dir.path(), " 127.0.0.1 ", lists, now, opener);
    ASSERT_TRUE(saved.written);
    EXPECT_EQ(readFile(dir / "port.log"), header(now, " 127.0.0.1 ") + tcpLines +
                                              "\r\nTotal(Tcp Port):3\r\n\r\n\r\n\r\n\r\n"
                                              "Udp Port Report\r\nUdpPort,Desc,Service(Default)\r\n"
                                              "7,Open, Echo \r\n5000,Open,   \r\n\r\nTotal(Udp Port):2\r\n");
    EXPECT_EQ(opener.opened(), std::vector<std::string>{(dir / "port.log").string()});
    EXPECT_TRUE(saved.error.empty());
}

TEST(PortReport, SaveButtonRules) {
    TempDir dir;
    RecordingOpener opener;
    PortScanLists lists;
    const SystemTime now = std::chrono::system_clock::now();
    const std::string empty = header(now, "localhost") +
                              "\r\nTotal(Tcp Port):0\r\n\r\n\r\n\r\n\r\nUdp Port Report\r\n"
                              "UdpPort,Desc,Service(Default)\r\n\r\nTotal(Udp Port):0\r\n";

    // A blank host box: nothing written, nothing opened.
    EXPECT_FALSE(savePortReport(dir.path(), "   ", lists, now, opener).written);
    EXPECT_FALSE(std::filesystem::exists(dir / "port.log"));
    EXPECT_TRUE(opener.opened().empty());

    // Two empty lists; saving again replaces the first report.
    lists.showTcpResult(21, 1);
    ASSERT_TRUE(savePortReport(dir.path(), "localhost", lists, now, opener).written);
    lists.clear();
    ASSERT_TRUE(savePortReport(dir.path(), "localhost", lists, now, opener).written);
    EXPECT_EQ(readFile(dir / "port.log"), empty);
    EXPECT_EQ(opener.opened().size(), 2u);

    // The report cannot be written: the error box names the failure, the editor stays closed.
    TempDir blocked;
    std::filesystem::create_directories(blocked / "port.log" / "inside");
    const PortReportSaved refused = savePortReport(blocked.path(), "localhost", lists, now, opener);
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(refused.error.rfind("I/O error: ", 0), 0u) << refused.error;
    EXPECT_EQ(opener.opened().size(), 2u);
}

} // namespace
} // namespace corvane
