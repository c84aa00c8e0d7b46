// The tables inside a network namespace of the test's own, holding the
// IPv4 and IPv6 sockets of dual_stack_sockets.h and nothing else: through
// either source, every socket ss(8) shows in that namespace is a row with the
// same addresses, ports and state, and the rows come in the sheets' order.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "netstat/endpoint_tables.h"
#include "support/dual_stack_sockets.h"
#include "support/netns.h"

namespace corvane {
namespace {

// Both TCP tables of the namespace, sorted as the sheet lists it. IPv4 rows
// first (the accepted IPv4 connection of the dual-stack listener among
// them), then IPv6, each by local address and port, then remote address and
// port; a link-local address with its zone, on the peer's side too.
constexpr const char* kTcpTable =
    "127.  0.  0.  1|8001|  0.  0.  0.  0|LOOPBACK|listening\n"
    "127.  0.  0.  1|8001|127.  0.  0.  2|40001|established\n"
    "127.  0.  0.  1|8099|127.  0.  0.  1|40002|established\n"
    "127.  0.  0.  1|40002|127.  0.  0.  1|8099|established\n"
    "127.  0.  0.  2|40001|127.  0.  0.  1|8001|established\n"
    "::|8098|::|LOOPBACK|listening\n"
    "::|8099|::|LOOPBACK|listening\n"
    "::1|8099|::1|40003|established\n"
    "::1|40003|::1|8099|established\n"
    "fd00::1|HTTP|::|LOOPBACK|listening\n"
    "fd00::1|HTTP|fd00::2|40005|close_wait\n"
    "fd00::1|8098|fd00::2|40004|established\n"
    "fd00::2|40004|fd00::1|8098|established\n"
    "fd00::2|40005|fd00::1|HTTP|fin_wait2\n"
    "fe80::1%cv0|8096|::|LOOPBACK|listening\n"
    "fe80::1%cv0|8096|fe80::2%cv0|40006|established\n"
    "fe80::2%cv1|40006|fe80::1%cv1|8096|established\n";

constexpr const char* kUdpTable =
    "127.  0.  0.  1|5001\n"
    "::|5002\n"
    "::|5003\n"
    "::1|5004\n"
    "fd00::1|DNS \n"
    "fe80::1%cv0|5005\n";

std::string tableText(EndpointSource source, bool tcp) {
    StringList la, lp, ra, rp, st;
    if (tcp) ReadTcpTable(&la, &lp, &ra, &rp, &st, source);
    else ReadUdpTable(&la, &lp, source);
    std::string out;
    for (size_t i = 0; i < la.size(); ++i)
        out += tcp ? la[i] + "|" + lp[i] + "|" + ra[i] + "|" + rp[i] + "|" + st[i] + "\n" : la[i] + "|" + lp[i] + "\n";
    return out;
}

// An address as ss writes it ("*", "[::]", "[::ffff:127.0.0.1]",
// "[fe80::1]%cv0", "127.0.0.1") in the sheet's text, and its interface.
std::pair<std::string, std::string> sheetAddress(std::string text) {
    std::string zone;
    if (text == "*") return {"::", ""}; // a dual-stack socket on no particular address
    if (const size_t percent = text.find('%'); percent != std::string::npos) {
        zone = text.substr(percent + 1);
        text.erase(percent);
    }
    if (text.front() == '[') text = text.substr(1, text.size() - 2);
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos) text.erase(0, 7);
    if (text.find(':') == std::string::npos) {
        int a, b, c, d;
        std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d);
        char padded[32];
        std::snprintf(padded, sizeof padded, "%3d.%3d.%3d.%3d", a, b, c, d);
        return {padded, ""};
    }
    return {text, zone};
}

bool linkLocal(const std::string& text) {
    return text.size() > 4 && text[0] == 'f' && text[1] == 'e' && std::string("89ab").find(text[2]) != std::string::npos;
}

// What ss says, in the sheet's texts: ss gives the socket's interface on the
// local side only; a link-local peer is reached through that same interface.
std::string ssText(bool tcp) {
    static const std::map<std::string, std::string> names{
        {"LISTEN", "listening"},      {"ESTAB", "established"}, {"SYN-SENT", "syn_sent"},
        {"SYN-RECV", "syn_rcvd"},     {"FIN-WAIT-1", "fin_wait1"}, {"FIN-WAIT-2", "fin_wait2"},
        {"CLOSE-WAIT", "close_wait"}, {"CLOSING", "closing"},   {"LAST-ACK", "last_ack"},
        {"TIME-WAIT", "time_wait"},   {"UNCONN", "closed"},
    };
    std::FILE* pipe = ::popen(tcp ? "ss -tan 2>&1" : "ss -uan 2>&1", "r");
    if (!pipe) return "popen failed";
    std::vector<std::string> rows;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string state, recvQ, sendQ, local, peer;
        if (!(in >> state >> recvQ >> sendQ >> local >> peer)) continue;
        if (state == "State") continue;
        if (!names.count(state)) {
            rows.push_back("unknown state " + state);
            continue;
        }
        auto split = [](const std::string& endpoint) {
            const size_t colon = endpoint.rfind(':');
            const std::string port = endpoint.substr(colon + 1);
            return std::pair{endpoint.substr(0, colon), port == "*" ? 0u : unsigned(std::stoul(port))};
        };
        const auto [localText, localPort] = split(local);
        const auto [peerText, peerPort] = split(peer);
        auto [la, localZone] = sheetAddress(localText);
        auto [ra, peerZone] = sheetAddress(peerText);
        if (linkLocal(la) && !localZone.empty()) la += "%" + localZone;
        if (linkLocal(ra)) ra += "%" + (peerZone.empty() ? localZone : peerZone);
        const std::string lp = PortText(htons(static_cast<std::uint16_t>(localPort)));
        rows.push_back(tcp ? la + "|" + lp + "|" + ra + "|" + PortText(htons(static_cast<std::uint16_t>(peerPort))) +
                                 "|" + names.at(state)
                           : la + "|" + lp);
    }
    ::pclose(pipe);
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}

std::string sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

bool haveSs() { return ::access("/usr/bin/ss", X_OK) == 0 || ::access("/bin/ss", X_OK) == 0; }

struct Case {
    const char* name;
    EndpointSource source;
    bool tcp;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DualStackTables : public ::testing::TestWithParam<Case> {};

TEST_P(DualStackTables, EverySocketSsShowsIsARowInTheSheetsOrder) {
    if (!haveSs()) GTEST_SKIP() << "ss is not installed";
    const Case c = GetParam();
    const char* expected = c.tcp ? kTcpTable : kUdpTable;
    const auto result = test::inNetworkNamespace([&]() -> std::string {
        test::DualStackSockets sockets;
        if (!sockets.error().empty()) return "setup failed: " + sockets.error();
        // The half-closed pair's last acknowledgement may still be on its way.
        std::string table, ss;
        for (int attempt = 0; attempt < 100; ++attempt) {
            table = tableText(c.source, c.tcp);
            ss = ssText(c.tcp);
            if (table == expected && sortedLines(ss) == sortedLines(table)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return table + '\x1e' + ss;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    const size_t mark = result->find('\x1e');
    ASSERT_NE(mark, std::string::npos) << *result;
    const std::string table = result->substr(0, mark), ss = result->substr(mark + 1);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(sortedLines(table), sortedLines(ss)) << "ss -" << (c.tcp ? "tan" : "uan") << " in the namespace";
}

INSTANTIATE_TEST_SUITE_P(Sources, DualStackTables,
                         ::testing::Values(Case{"TcpSockDiag", EndpointSource::SockDiag, true},
                                           Case{"TcpProcNet", EndpointSource::ProcNet, true},
                                           Case{"UdpSockDiag", EndpointSource::SockDiag, false},
                                           Case{"UdpProcNet", EndpointSource::ProcNet, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
