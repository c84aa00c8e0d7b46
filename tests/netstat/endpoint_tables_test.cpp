// The tables against sockets the test opens itself on 127.43.91.1 and .2,
// compared with what ss(8) reports for the same sockets.
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "netstat/endpoint_tables.h"

namespace corvane {
namespace {

constexpr const char* kServerIp = "127.43.91.1";
constexpr const char* kClientIp = "127.43.91.2";

int boundSocket(int type, const char* ip) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(ip);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind " << ip;
    return fd;
}

unsigned short localPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A row as the sheet shows it.
using Row = std::array<std::string, 5>;

Row textRow(const std::string& local, unsigned lport, const std::string& remote, unsigned rport,
            const std::string& state) {
    return {FormatAddress(inet_addr(local.c_str())), PortText(htons(lport)), FormatAddress(inet_addr(remote.c_str())),
            PortText(htons(rport)), state};
}

bool ours(const std::string& localText) {
    return localText == FormatAddress(inet_addr(kServerIp)) || localText == FormatAddress(inet_addr(kClientIp));
}

// Connections of earlier runs linger in time_wait; a fixture's own rows all involve its server port.
bool oursNow(const Row& row, unsigned short serverPort) {
    const std::string port = PortText(htons(serverPort));
    return ours(row[0]) && (row[1] == port || row[3] == port);
}

std::vector<Row> tcpRows(EndpointSource source, unsigned short serverPort) {
    StringList la, lp, ra, rp, st;
    ReadTcpTable(&la, &lp, &ra, &rp, &st, source);
    EXPECT_TRUE(la.size() == lp.size() && la.size() == ra.size() && la.size() == rp.size() && la.size() == st.size());
    std::vector<Row> rows;
    for (size_t i = 0; i < la.size(); ++i)
        if (Row row{la[i], lp[i], ra[i], rp[i], st[i]}; oursNow(row, serverPort)) rows.push_back(row);
    return rows;
}

std::vector<std::pair<std::string, std::string>> udpRows(EndpointSource source) {
    StringList la, lp;
    ReadUdpTable(&la, &lp, source);
    EXPECT_EQ(la.size(), lp.size());
    std::vector<std::pair<std::string, std::string>> rows;
    for (size_t i = 0; i < la.size(); ++i)
        if (ours(la[i])) rows.emplace_back(la[i], lp[i]);
    return rows;
}

// "127.43.91.1:4711" or "0.0.0.0:*" split into address and port.
std::pair<std::string, unsigned> splitEndpoint(const std::string& text) {
    const size_t colon = text.rfind(':');
    const std::string port = text.substr(colon + 1);
    return {text.substr(0, colon), port == "*" ? 0u : static_cast<unsigned>(std::stoul(port))};
}

// What `ss -tan` / `ss -uan` says about our sockets, written as the sheet would.
std::vector<Row> ssRows(const char* command, unsigned short serverPort) {
    static const std::map<std::string, std::string> names{
        {"LISTEN", "listening"},     {"ESTAB", "established"}, {"SYN-SENT", "syn_sent"},
        {"SYN-RECV", "syn_rcvd"},    {"FIN-WAIT-1", "fin_wait1"}, {"FIN-WAIT-2", "fin_wait2"},
        {"CLOSE-WAIT", "close_wait"}, {"CLOSING", "closing"},   {"LAST-ACK", "last_ack"},
        {"TIME-WAIT", "time_wait"},  {"UNCONN", "closed"},
    };
    std::vector<Row> rows;
    std::FILE* pipe = ::popen(command, "r");
    if (!pipe) return rows;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string state, recvQ, sendQ, local, peer;
        if (!(in >> state >> recvQ >> sendQ >> local >> peer) || !names.count(state)) continue;
        auto [la, lp] = splitEndpoint(local);
        auto [ra, rp] = splitEndpoint(peer);
        Row row = textRow(la, lp, ra, rp, names.at(state));
        if (serverPort == 0 ? ours(row[0]) : oursNow(row, serverPort)) rows.push_back(row);
    }
    ::pclose(pipe);
    return rows;
}

bool haveSs() { return ::access("/usr/bin/ss", X_OK) == 0 || ::access("/bin/ss", X_OK) == 0; }

class LoopbackEndpoints : public ::testing::TestWithParam<EndpointSource> {
protected:
    void SetUp() override {
        listener = boundSocket(SOCK_STREAM, kServerIp);
        ASSERT_EQ(::listen(listener, 8), 0);
        serverPort = localPort(listener);
        connectPair(client, accepted, clientPort);
        connectPair(closingClient, closingServer, closingPort);
        // The closing pair: the client has sent its FIN, the server has not.
        ::shutdown(closingClient, SHUT_WR);
        pollfd p{closingServer, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1);
        char byte;
        ASSERT_EQ(::recv(closingServer, &byte, 1, 0), 0);
        udpServer = boundSocket(SOCK_DGRAM, kServerIp);
        udpClient = boundSocket(SOCK_DGRAM, kClientIp);
    }
    void TearDown() override {
        for (int fd : {listener, client, accepted, closingClient, closingServer, udpServer, udpClient})
            if (fd >= 0) ::close(fd);
    }
    void connectPair(int& c, int& s, unsigned short& port) {
        c = boundSocket(SOCK_STREAM, kClientIp);
        port = localPort(c);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(serverPort);
        to.sin_addr.s_addr = inet_addr(kServerIp);
        ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        s = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(s, 0);
    }
    // The FIN's acknowledgement may still be on its way; wait for the table to settle.
    std::vector<Row> settledTcpRows(const std::vector<Row>& wanted) {
        std::vector<Row> rows;
        for (int i = 0; i < 100; ++i) {
            rows = tcpRows(GetParam(), serverPort);
            if (rows.size() == wanted.size() && std::is_permutation(rows.begin(), rows.end(), wanted.begin())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return rows;
    }

    // The fixture's endpoints as the sheet lists them, in its sort order:
    // local address first, then local port, then the remote address and port.
    std::vector<Row> expectedRows() const {
        const Row listening = textRow(kServerIp, serverPort, "0.0.0.0", 0, "listening");
        const Row acceptedRow = textRow(kServerIp, serverPort, kClientIp, clientPort, "established");
        const Row closeWait = textRow(kServerIp, serverPort, kClientIp, closingPort, "close_wait");
        const Row clientRow = textRow(kClientIp, clientPort, kServerIp, serverPort, "established");
        const Row finWait2 = textRow(kClientIp, closingPort, kServerIp, serverPort, "fin_wait2");
        if (clientPort < closingPort) return {listening, acceptedRow, closeWait, clientRow, finWait2};
        return {listening, closeWait, acceptedRow, finWait2, clientRow};
    }

    int listener = -1, client = -1, accepted = -1, closingClient = -1, closingServer = -1;
    int udpServer = -1, udpClient = -1;
    unsigned short serverPort = 0, clientPort = 0, closingPort = 0;
};

TEST_P(LoopbackEndpoints, TcpRowsHaveAddressesPortsStatesInSortOrder) {
    const std::vector<Row> expected = expectedRows();
    EXPECT_EQ(settledTcpRows(expected), expected);
    EXPECT_EQ(expected[0][3], "LOOPBACK");
    EXPECT_EQ(expected[0][2], "  0.  0.  0.  0");
}

TEST_P(LoopbackEndpoints, TcpRowsMatchSs) {
    if (!haveSs()) GTEST_SKIP() << "ss is not installed";
    settledTcpRows(expectedRows()); // the FIN's acknowledgement has arrived
    // Two reads of a table that other tests keep changing: they must agree
    // on this fixture's five sockets, given a few tries to catch one moment.
    std::vector<Row> fromSs, rows;
    for (int attempt = 0; attempt < 20; ++attempt) {
        fromSs = ssRows("ss -tan 2>/dev/null", serverPort);
        rows = tcpRows(GetParam(), serverPort);
        std::sort(fromSs.begin(), fromSs.end());
        std::sort(rows.begin(), rows.end());
        if (fromSs.size() == 5u && rows == fromSs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(fromSs.size(), 5u);
    EXPECT_EQ(rows, fromSs);
}

TEST_P(LoopbackEndpoints, UdpRowsMatchSsInSortOrder) {
    std::vector<std::pair<std::string, std::string>> expected{
        {FormatAddress(inet_addr(kServerIp)), PortText(htons(localPort(udpServer)))},
        {FormatAddress(inet_addr(kClientIp)), PortText(htons(localPort(udpClient)))},
    };
    // Other runs may hold UDP sockets on the same addresses: keep this fixture's.
    auto mine = [&](std::vector<std::pair<std::string, std::string>> rows) {
        std::erase_if(rows, [&](auto& r) { return std::find(expected.begin(), expected.end(), r) == expected.end(); });
        return rows;
    };
    EXPECT_EQ(mine(udpRows(GetParam())), expected);
    if (!haveSs()) GTEST_SKIP() << "ss is not installed";
    std::vector<std::pair<std::string, std::string>> fromSs;
    for (const Row& r : ssRows("ss -uan 2>/dev/null", 0)) fromSs.emplace_back(r[0], r[1]);
    std::sort(fromSs.begin(), fromSs.end());
    EXPECT_EQ(mine(fromSs), expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, LoopbackEndpoints,
                         ::testing::Values(EndpointSource::SockDiag, EndpointSource::ProcNet),
                         [](const auto& info) {
                             return info.param == EndpointSource::SockDiag ? std::string("SockDiag")
                                                                           : std::string("ProcNet");
                         });

} // namespace
} // namespace corvane
