// The service scan, its range and the single-port client over IPv6, each
// test in a network namespace of its own with unique-local addresses on a
// veth link (and ::1).
#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "probes/name_lookup.h"
#include "scan/service_grid.h"
#include "scan/service_range.h"
#include "scan/service_scan.h"
#include "scan/single_port_client.h"
#include "absent_hosts_scan.h"
#include "read_file.h"
#include "service_loopback.h"
#include "support/cli_runner.h"
#include "support/ipv6_link.h"
#include "support/netns.h"
#include "support/test_doubles.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using Names = std::vector<std::string>;

using test::readFile;

std::string joined(const Names& names, const char* between = ",") {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? between : "") + names[i];
    return out;
}

TEST(ServiceRange6, EndsDifferingInTheLastGroupAloneAtMost254) {
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        int first, last;
        const char* firstText; // the range's first and last address as shown
        const char* lastText;
    };
    const Case cases[] = {
        {"fd00:61::1", "fd00:61::fe", true, 1, 254, "fd00:61::1", "fd00:61::fe"},
        {"[fd00:61::1]", " fd00:61::3 ", true, 1, 3, "fd00:61::1", "fd00:61::3"},
        {"fd00:61::100", "fd00:61::1fd", true, 0x100, 0x1fd, "fd00:61::100", "fd00:61::1fd"},
        {"fd00:61:0:0:0:0:0:7", "FD00:61::7", true, 7, 7, "fd00:61::7", "fd00:61::7"},
        {"::1", "::1", true, 1, 1, "::1", "::1"},
        {"fd00:61::1", "fd00:61::ff", false, 0, 0, "", ""},  // 255 addresses
        {"fd00:61::5", "fd00:61::4", false, 0, 0, "", ""},   // From above To
        {"fd00:61::1", "fd00:62::2", false, 0, 0, "", ""},   // another prefix
        {"fd00:61::1:1", "fd00:61::2:2", false, 0, 0, "", ""}, // a group before the last differs
        {"fd00:61::1", "10.0.0.5", false, 0, 0, "", ""},     // not IPv6
        {"::ffff:10.0.0.1", "::ffff:10.0.0.9", false, 0, 0, "", ""}, // IPv4, mapped
        {"fd00:61::1", "nonsense", false, 0, 0, "", ""},
        {"", "", false, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        const ServiceRangeCheck check = checkServiceRange6(c.from, c.to);
        EXPECT_EQ(check.ok, c.ok) << c.from << " " << c.to;
        if (!c.ok) {
            EXPECT_EQ(check.message, "Error IP.") << c.from << " " << c.to;
            continue;
        }
        EXPECT_EQ(check.range.firstD, c.first) << c.from;
        EXPECT_EQ(check.range.lastD, c.last) << c.from;
        EXPECT_EQ(check.range.address(check.range.firstD), c.firstText);
        EXPECT_EQ(check.range.address(check.range.lastD), c.lastText);
        EXPECT_EQ(check.range.gridRows(), 2 + c.last - c.first);
    }
    // The IPv4 range reads as it always did.
    EXPECT_EQ(checkServiceRange("10", "1", "2", "3", "9").range.address(3), "10.1.2.3");
}

// Real services on some addresses of an IPv6 range: the grid and
// service.log show each address's IPv6 text, lines as for IPv4.
TEST(ServiceScan6, GridAndLogCarryTheIPv6Texts) {
    const auto result = test::inNetworkNamespace([] {
        if (!test::addIPv6Link("cvs6", {"fd00:61::1", "fd00:61::2", "fd00:61::3"})) return std::string("no link");
        TempDir dir;
        Socket ftp1 = listenOn("fd00:61::1", 21), ftp3 = listenOn("fd00:61::3", 21), ssh3 = listenOn("fd00:61::3", 22);
        const ServiceLists services{{"FTP", "SSH", "HTTP"}, {"21", "22", "80"}};
        ServiceGrid grid;
        grid.setServices(services);
        ServiceGridSink sink(grid);
        const ServiceRangeCheck check = checkServiceRange6("fd00:61::1", "fd00:61::3");
        if (!check.ok) return std::string("range refused");
        ServiceScanJob job{check.range, services};
        job.logPath = dir.path / "service.log";
        const ServiceScanEnd end = runServiceScan(job, sink, nullptr, {});
        std::string out = end == ServiceScanEnd::Completed ? "completed\n" : "not completed\n";
        out += readFile(job.logPath);
        for (int r = 0; r < grid.rowCount(); ++r) out += joined(grid.row(r), "|") + "\n";
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
    EXPECT_EQ(*result, "completed\n"
                       "From:fd00:61::1  To:fd00:61::3\r\n"
                       "-,FTP,SSH,HTTP,\r\n"
                       "fd00:61::1,Y,N,N,\r\n"
                       "fd00:61::2,N,N,N,\r\n"
                       "fd00:61::3,Y,Y,N,\r\n"
                       "End.\r\n"
                       "|FTP|SSH|HTTP\n"
                       "fd00:61::1|FTP|-|-\n"
                       "fd00:61::2|-|-|-\n"
                       "fd00:61::3|FTP|SSH|-\n");
}

// Absent hosts on the link: neighbour discovery gives up, the kernel says
// unreachable, and every service of the address is "-" at once rather
// than after a 20 s time-out each.
TEST(ServiceScan6, AnAbsentAddressEndsAllItsServicesAtOnce) {
    const auto result = test::inNetworkNamespace([] {
        if (!test::addUnansweredLink6(500)) return std::string("no link");
        const std::string net = test::kUnansweredNet6;
        const ServiceRangeCheck check = checkServiceRange6(net + "2", net + "4");
        return test::scanOfAbsentHosts(check.range, {net + "2", net + "3", net + "4"});
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
    EXPECT_EQ(*result, "completed|all N|early");
}

class MemoView : public SinglePortView {
public:
    void insertLine(const std::string& text) override { lines.push_back(text); }
    std::string portText() const override { return port; }
    void setPortText(const std::string& text) override { port = text; }
    Names lines;
    std::string port;
};

// Drives the client as a front end's loop would, for at most 10 s.
void drive(SinglePortClient& client) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.waitingFor() != SinglePortClient::Wait::None && std::chrono::steady_clock::now() < end) {
        pollfd p{client.fd(), static_cast<short>(client.waitingFor() == SinglePortClient::Wait::Readable ? POLLIN : POLLOUT), 0};
        ::poll(&p, 1, 50);
        client.step();
    }
}

// The greeting of an IPv6 listener, however its address is written; a
// name's addresses tried in turn, the preferred family first, so an
// IPv6 address that refuses leaves the IPv4 one to answer.
TEST(SinglePort6, GreetingOfAnIPv6ListenerAndNamesTriedInOrder) {
    const auto result = test::inNetworkNamespace([] {
        if (!test::addIPv6Link("cvs6", {"fd00:61::1"})) return std::string("no link");
        if (!test::useHostsFile("::1 both.test\n127.0.0.1 both.test\n")) return std::string("no hosts file");
        setPreferredFamily(FamilyPreference::IPv6);
        struct Case {
            const char* listener;
            const char* host;
        };
        const Case cases[] = {
            {"::1", "::1"}, {"::1", "[::1]"}, {"fd00:61::1", "fd00:61::1"}, {"fd00:61::1", "[fd00:61::1]"},
            {"127.0.0.1", "both.test"}, // ::1 refuses first
            {"::1", "both.test"},
        };
        std::string out;
        for (const Case& c : cases) {
            Socket listener = listenOn(c.listener, 2525);
            std::thread peer([&] {
                Socket s(::accept(listener.get(), nullptr, nullptr));
                const char greeting[] = "220 ready\r\n";
                ::send(s.get(), greeting, sizeof greeting - 1, 0);
                char byte;
                ::recv(s.get(), &byte, 1, 0);
            });
            MemoView view;
            view.port = "2525";
            SinglePortClient client(view);
            client.connect(c.host, std::chrono::system_clock::now());
            drive(client);
            if (client.active()) client.deactivate();
            listener.reset(); // ends a peer never reached
            peer.join();
            view.lines.erase(view.lines.begin()); // the banner
            out += std::string(c.host) + ": " + joined(view.lines, " / ") + "\n";
        }
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link" || *result == "no hosts file") GTEST_SKIP() << *result;
    const std::string ok = "Port:2525 Connecting... / Port:2525=>Connect OK / 220 ready\r\n / Disconnected\n";
    EXPECT_EQ(*result, "::1: " + ok + "[::1]: " + ok + "fd00:61::1: " + ok + "[fd00:61::1]: " + ok +
                           "both.test: " + ok + "both.test: " + ok);
}

// The terminal takes IPv6 where the window does: a service-scan range
// (TO as an address or its last group), a connect to a literal, and a
// name's addresses with -6 or -4 first.
TEST(Terminal6, ServiceScanAndConnectTakeIPv6) {
    const auto result = test::inNetworkNamespace([] {
        if (!test::addIPv6Link("cvs6", {"fd00:61::1", "fd00:61::2"})) return std::string("no link");
        if (!test::useHostsFile("::1 both.test\n127.0.0.1 both.test\n")) return std::string("no hosts file");
        TempDir dir;
        Socket ftp = listenOn("fd00:61::2", 21);
        Socket greeter = listenOn("::1", 2525);
        std::thread peer([&] {
            for (int i = 0; i < 3; ++i) {
                Socket s(::accept(greeter.get(), nullptr, nullptr));
                if (s.get() < 0) return;
                ::send(s.get(), "220 six\r\n", 9, 0);
                char byte;
                ::recv(s.get(), &byte, 1, 0);
            }
        });
        std::string out;
        for (const char* to : {"fd00:61::2", "2"}) {
            const auto run = test::runCli({"service-scan", "fd00:61::1", to, "--services", "FTP,SSH"}, {.folder = dir.path});
            out += run.out + std::to_string(run.status) + "|" + readFile(dir.path / "service.log") + "\n";
        }
        const auto refused = test::runCli({"service-scan", "fd00:61::1", "fd00:62::2", "--services", "FTP"}, {.folder = dir.path});
        out += refused.err + std::to_string(refused.status) + "\n";
        for (std::vector<std::string> args : {std::vector<std::string>{"connect", "[::1]", "2525"},
                                              std::vector<std::string>{"connect", "-6", "both.test", "2525"},
                                              std::vector<std::string>{"connect", "-4", "both.test", "2525"}}) {
            const auto run = test::runCli(args);
            std::string lines = run.out;
            lines.erase(0, lines.find('\n') + 1); // the banner
            out += lines + std::to_string(run.status) + "\n";
        }
        // The -4 connect tries 127.0.0.1 first, refused, then ::1.
        greeter.reset();
        peer.join();
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link" || *result == "no hosts file") GTEST_SKIP() << *result;
    // The services in the table's order, as the options dialog lists them.
    const std::string grid = "            SSH  FTP\nfd00:61::1  -    -\nfd00:61::2  -    FTP\n0|"
                             "From:fd00:61::1  To:fd00:61::2\r\n-,SSH,FTP,\r\nfd00:61::1,N,N,\r\nfd00:61::2,N,Y,\r\nEnd.\r\n\n";
    const std::string greeting = "Port:2525 Connecting...\nPort:2525=>Connect OK\n220 six\r\n\nDisconnected\n0\n";
    EXPECT_EQ(*result, grid + grid + "Error IP.\n1\n" + greeting + greeting + greeting);
}

} // namespace
} // namespace corvane
