// The single-port client against loopback peers, driven by poll as a front
// end's event loop would drive it.
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <netdb.h>
#include <thread>

#include "scan/single_port_client.h"
#include "scan/single_port_errors.h"
#include "service_loopback.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

class RecordingView : public SinglePortView {
public:
    void insertLine(const std::string& text) override { lines.push_back(text); }
    std::string portText() const override { return port; }
    void setPortText(const std::string& text) override { port = text; }
    // As the text area shows them: the newest first.
    Lines memo() const { return Lines(lines.rbegin(), lines.rend()); }
    Lines lines;
    std::string port;
};

// Runs the client's waits for at most `limit`; true when it stopped waiting.
bool drive(SinglePortClient& client, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = Clock::now() + limit;
    while (client.waitingFor() != SinglePortClient::Wait::None) {
        if (Clock::now() >= end) return false;
        auto until = end;
        if (auto deadline = client.deadline()) until = std::min(until, *deadline);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{client.fd(), static_cast<short>(client.waitingFor() == SinglePortClient::Wait::Readable ? POLLIN : POLLOUT), 0};
        ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left)) + 1);
        client.step();
    }
    return true;
}

const SystemTime kNow = std::chrono::system_clock::now();

class SinglePort : public ::testing::Test {
protected:
    // Starts a connection to 127.0.0.1 on `port`.
    void connectTo(unsigned short port, SinglePortClient& c) {
        view.port = std::to_string(port);
        c.connect("127.0.0.1", kNow);
    }
    std::string p(const std::string& rest) const { return "Port:" + view.port + rest; }

    RecordingView view;
    SinglePortClient client{view};
    const std::string banner = singlePortBanner(kNow);
};

TEST_F(SinglePort, GreetingIsShownAndTheClientClosesAtOnce) {
    Socket listener = listenOn("127.0.0.1");
    bool peerSawClose = false;
    std::thread peer([&] {
        Socket s(::accept(listener.get(), nullptr, nullptr));
        const char greeting[] = "220 mail.example ESMTP ready\r\n";
        ::send(s.get(), greeting, sizeof greeting - 1, 0);
        char byte;
        peerSawClose = ::recv(s.get(), &byte, 1, 0) == 0;
    });
    connectTo(portOf(listener.get()), client);
    ASSERT_TRUE(drive(client));
    peer.join();

    EXPECT_EQ(view.memo(), (Lines{"Disconnected", "220 mail.example ESMTP ready\r\n", p("=>Connect OK"),
                                  p(" Connecting..."), banner}));
    EXPECT_TRUE(peerSawClose);
    EXPECT_FALSE(client.active());
    EXPECT_EQ(client.fd(), -1);
}

TEST_F(SinglePort, ClosedPortShowsRefusalWithItsCode) {
    Socket closed = closedPort("127.0.0.1");
    connectTo(portOf(closed.get()), client);
    ASSERT_TRUE(drive(client));
    EXPECT_EQ(view.memo(), (Lines{"Error ...", p("=>10061"), "Connection refused", p(" Connecting..."), banner}));
    EXPECT_TRUE(client.active()); // until the next Connect
    EXPECT_EQ(client.fd(), -1);   // but its socket is closed already
}

TEST_F(SinglePort, TimeOutShowsOnlyTheCode) {
    SilentListener silent("127.0.0.1");
    SinglePortClient impatient(view, std::chrono::milliseconds(300));
    connectTo(silent.port, impatient);
    ASSERT_TRUE(drive(impatient));
    EXPECT_EQ(view.memo(), (Lines{"Error ...", p("=>10060"), p(" Connecting..."), banner}));
}

TEST_F(SinglePort, SilentPeerKeepsTheConnectionUntilItCloses) {
    Socket listener = listenOn("127.0.0.1");
    connectTo(portOf(listener.get()), client);
    Socket accepted(::accept(listener.get(), nullptr, nullptr));
    EXPECT_FALSE(drive(client, std::chrono::milliseconds(300)));
    EXPECT_EQ(client.state(), SinglePortClient::State::Connected);
    EXPECT_EQ(client.waitingFor(), SinglePortClient::Wait::Readable);
    client.step(); // a call with nothing to read changes nothing
    EXPECT_EQ(client.state(), SinglePortClient::State::Connected);

    accepted.reset();
    ASSERT_TRUE(drive(client));
    EXPECT_EQ(view.memo(), (Lines{"Disconnected", p("=>Connect OK"), p(" Connecting..."), banner}));
    // The peer's close already said "Disconnected": the next Connect does not say it again.
    EXPECT_EQ(client.state(), SinglePortClient::State::PeerClosed);
    view.lines.clear();
    connectTo(portOf(listener.get()), client);
    EXPECT_EQ(view.lines.at(1), p(" Connecting..."));
}

TEST_F(SinglePort, DataIsCutAtItsFirstZeroByte) {
    Socket listener = listenOn("127.0.0.1");
    std::thread peer([&] {
        Socket s(::accept(listener.get(), nullptr, nullptr));
        const char data[] = {'S', 'S', 'H', '-', '2', '\0', 'h', 'i', 'd', 'd', 'e', 'n'};
        ::send(s.get(), data, sizeof data, 0);
        char byte;
        ::recv(s.get(), &byte, 1, 0);
    });
    connectTo(portOf(listener.get()), client);
    ASSERT_TRUE(drive(client));
    peer.join();
    EXPECT_EQ(view.memo().at(1), "SSH-2");
}

TEST_F(SinglePort, ConnectWhileActiveClosesFirst) {
    Socket listener = listenOn("127.0.0.1");
    Socket closed = closedPort("127.0.0.1");
    const unsigned short open = portOf(listener.get()), refused = portOf(closed.get());

    // Connected to a silent peer, then Connect again.
    connectTo(open, client);
    EXPECT_FALSE(drive(client, std::chrono::milliseconds(200)));
    Socket first(::accept(listener.get(), nullptr, nullptr));
    connectTo(refused, client);
    ASSERT_TRUE(drive(client));
    // After that failed attempt, Connect once more.
    connectTo(refused, client);
    ASSERT_TRUE(drive(client));

    const std::string o = "Port:" + std::to_string(open), r = "Port:" + std::to_string(refused);
    EXPECT_EQ(view.lines, (Lines{banner, o + " Connecting...", o + "=>Connect OK",
                                 banner, "Disconnected", r + " Connecting...", "Connection refused", r + "=>10061", "Error ...",
                                 banner, "Disconnected", r + " Connecting...", "Connection refused", r + "=>10061", "Error ..."}));
    // The first connection was really closed.
    char byte;
    EXPECT_EQ(::recv(first.get(), &byte, 1, 0), 0);
}

TEST_F(SinglePort, PortBoxRewrittenAsItsNumberOrLeftAlone) {
    Socket listener = listenOn("127.0.0.1");
    const unsigned short port = portOf(listener.get());
    const struct {
        std::string typed;
        std::string shown;
        bool connects;
    } cases[] = {
        {" 0" + std::to_string(port), std::to_string(port), true},
        {std::to_string(65536 + port), std::to_string(65536 + port), false}, // no port: its low 16 bits are not tried
        {"-1", "-1", false},
        {"http", "http", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        RecordingView v;
        SinglePortClient fresh(v);
        v.port = c.typed;
        EXPECT_EQ(fresh.connect("127.0.0.1", kNow), c.connects) << c.typed;
        EXPECT_EQ(v.port, c.shown);
        if (c.connects) {
            drive(fresh, std::chrono::milliseconds(200));
            EXPECT_EQ(fresh.state(), SinglePortClient::State::Connected);
            EXPECT_EQ(v.lines.at(2), "Port:" + c.shown + "=>Connect OK") << c.typed;
            Socket(::accept(listener.get(), nullptr, nullptr));
        } else {
            EXPECT_EQ(v.lines, Lines{singlePortBanner(kNow)});
        }
    }
}

TEST_F(SinglePort, HostNameTakenAsTyped) {
    Socket listener = listenOn("127.0.0.1");
    view.port = std::to_string(portOf(listener.get()));
    client.connect("localhost", kNow);
    ASSERT_FALSE(drive(client, std::chrono::milliseconds(200)));
    EXPECT_EQ(client.state(), SinglePortClient::State::Connected);
}

TEST(SinglePortErrors, WindowsSocketsCodesAndTexts) {
    const struct {
        int posix;
        int code;
        const char* text;
    } cases[] = {
        {ECONNREFUSED, 10061, "Connection refused"}, {ETIMEDOUT, 10060, nullptr},
        {ENETUNREACH, 10051, "Network is unreachable"}, {EHOSTUNREACH, 10065, "No route to host"},
        {ENETDOWN, 10050, "Network is down"}, {ECONNRESET, 10054, nullptr},
        {EADDRNOTAVAIL, 10049, nullptr}, {ENOENT, 10107, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(singlePortErrorCode(c.posix), c.code) << c.posix;
        const char* text = winsockErrorText(c.code);
        EXPECT_EQ(text ? std::string(text) : "", c.text ? std::string(c.text) : "") << c.code;
    }
    EXPECT_EQ(winsockLookupErrorCode(EAI_NONAME, 0), 11001);
    EXPECT_EQ(winsockLookupErrorCode(EAI_AGAIN, 0), 11002);
}

} // namespace
} // namespace corvane
