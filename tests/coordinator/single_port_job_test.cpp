// The Single Port Scan page's connection as a coordinator job, against
// loopback peers: what it shows comes through the outlet in the memo's
// order, a new Connect drops what the old run still had on its way, and a
// close cuts a connect to a silent peer short.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "coordinator_fixture.h"
#include "scan/service_loopback.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::testing;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

namespace {

bool isBanner(const std::string& line) {
    return line.rfind("***** ", 0) == 0 && line.size() > 26 && line.ends_with(" ********************");
}

// Accepts one connection, sends `greeting`, and notes when the client closes.
struct GreetingPeer {
    Socket listener = listenOn("127.0.0.1");
    unsigned short port = portOf(listener.get());
    std::atomic<bool> clientClosed{false};
    std::jthread thread;
    explicit GreetingPeer(std::string greeting) {
        thread = std::jthread([this, greeting] {
            Socket s(::accept(listener.get(), nullptr, nullptr));
            ::send(s.get(), greeting.data(), greeting.size(), MSG_NOSIGNAL);
            char byte;
            clientClosed = ::recv(s.get(), &byte, 1, 0) == 0;
        });
    }
};

} // namespace

TEST(SinglePortJob, GreetingComesThroughTheOutletInTheClientsOrder) {
    Fixture f;
    GreetingPeer peer("220 corvane test ready\r\n");
    const std::string p = "Port:" + std::to_string(peer.port);
    ASSERT_TRUE(f.jobs->singlePortConnect("127.0.0.1", " 0" + std::to_string(peer.port)));

    // What the command itself did is shown when it returns.
    Lines memo = f.memo();
    ASSERT_GE(memo.size(), 2u);
    EXPECT_TRUE(isBanner(memo[0])) << memo[0];
    EXPECT_EQ(memo[1], p + " Connecting...");

    ASSERT_TRUE(eventually([&] {
        f.drain();
        return f.memo().size() >= 5;
    }));
    memo = f.memo();
    EXPECT_EQ(Lines(memo.begin() + 1, memo.end()),
              (Lines{p + " Connecting...", p + "=>Connect OK", "220 corvane test ready\r\n", "Disconnected"}));
    peer.thread.join();
    EXPECT_TRUE(peer.clientClosed);
    // The worker ends just after its last line.
    EXPECT_TRUE(eventually([&] { return !f.jobs->singlePortWatching(); }));

    // All of it one run of the single-port job, the port box rewritten as
    // its number after the banner, each line with the state it leaves the
    // connection in.
    std::vector<Report> reports;
    for (const Report& r : f.shown)
        if (r.run.job == Job::SinglePort) reports.push_back(r);
    ASSERT_GE(reports.size(), 2u);
    std::vector<SinglePortClient::State> states;
    for (const Report& r : reports) {
        EXPECT_EQ(r.run.run, reports.front().run.run);
        if (auto* line = std::get_if<event::SinglePortLine>(&r.event)) states.push_back(line->state);
    }
    ASSERT_TRUE(std::holds_alternative<event::SinglePortBox>(reports[1].event));
    EXPECT_EQ(std::get<event::SinglePortBox>(reports[1].event).text, std::to_string(peer.port));
    using S = SinglePortClient::State;
    EXPECT_EQ(states, (std::vector<S>{S::Inactive, S::Failed, S::Connected, S::Connected, S::Inactive}));
}

// The first run has read its greeting and closed, but nothing of that was
// handed over yet when the operator connects again: it is shown before the
// new banner, as it happened, and nothing of the first run comes after.
TEST(SinglePortJob, ASecondConnectEndsTheFirstRunBeforeItsBanner) {
    Fixture f;
    GreetingPeer first("first peer's greeting\r\n");
    const std::string p1 = "Port:" + std::to_string(first.port);
    ASSERT_TRUE(f.jobs->singlePortConnect("127.0.0.1", std::to_string(first.port)));
    ASSERT_FALSE(f.shown.empty());
    const Epoch run1 = f.shown.back().run.run; // what the command showed at once is the first run's
    ASSERT_TRUE(eventually([&] { return !f.jobs->singlePortWatching(); }));
    first.thread.join();
    ASSERT_TRUE(first.clientClosed); // the client did read it and close
    ASSERT_EQ(f.memo().size(), 2u);  // and none of it is shown yet

    Socket silent = listenOn("127.0.0.1");
    const std::string p2 = "Port:" + std::to_string(portOf(silent.get()));
    ASSERT_TRUE(f.jobs->singlePortConnect("127.0.0.1", std::to_string(portOf(silent.get()))));
    Lines memo = f.memo();
    ASSERT_EQ(memo.size(), 7u);
    EXPECT_EQ(Lines(memo.begin() + 1, memo.begin() + 5),
              (Lines{p1 + " Connecting...", p1 + "=>Connect OK", "first peer's greeting\r\n", "Disconnected"}));
    EXPECT_TRUE(isBanner(memo[5])) << memo[5];
    EXPECT_EQ(memo[6], p2 + " Connecting...");

    // Whatever still came tagged with the first run would be left out.
    f.jobs->outlet().post({Job::SinglePort, run1}, event::SinglePortLine{"late", SinglePortClient::State::Inactive});
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return f.memo().size() == 8;
    }));
    EXPECT_EQ(f.memo().back(), p2 + "=>Connect OK");
    bool second = false;
    for (const Report& r : f.shown) {
        if (r.run.job != Job::SinglePort) continue;
        second = second || r.run.run != run1;
        EXPECT_EQ(r.run.run == run1, !second) << "a report of the first run after the second's";
    }
    EXPECT_TRUE(f.jobs->singlePortWatching());
}

// A connect the peer never answers would wait for the connect time-out
// (about 21 s); a new Connect and a close each end it at once, and nothing
// more of it is shown.
TEST(SinglePortJob, ConnectAndCloseCutAConnectToASilentPeerShort) {
    SilentListener silent("127.0.0.1");
    Fixture f;
    const std::string p = "Port:" + std::to_string(silent.port);
    auto connect = [&] {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(f.jobs->singlePortConnect("127.0.0.1", std::to_string(silent.port)));
        return std::chrono::steady_clock::now() - start;
    };
    connect();
    EXPECT_EQ(f.memo().back(), p + " Connecting...");
    EXPECT_TRUE(f.jobs->singlePortWatching());
    EXPECT_LT(connect(), 5s) << "the new Connect waited for the old connect's time-out";
    Lines memo = f.memo();
    ASSERT_EQ(memo.size(), 5u);
    EXPECT_EQ(Lines(memo.begin() + 3, memo.end()), (Lines{"Disconnected", p + " Connecting..."}));
    EXPECT_TRUE(f.jobs->singlePortWatching());

    const auto start = std::chrono::steady_clock::now();
    f.jobs->requestClose();
    f.jobs->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the close waited for the connect time-out";
    EXPECT_FALSE(f.jobs->singlePortWatching());
    f.drain();
    EXPECT_EQ(f.memo().size(), 5u);
}

// "Input error!" ends a Connect before anything else: a connection still
// open goes on, and its greeting still arrives.
TEST(SinglePortJob, InputErrorLeavesTheOpenConnectionRunning) {
    Fixture f;
    Socket listener = listenOn("127.0.0.1");
    const std::string port = std::to_string(portOf(listener.get()));
    ASSERT_TRUE(f.jobs->singlePortConnect("127.0.0.1", port));
    Socket peer(::accept(listener.get(), nullptr, nullptr));
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return f.memo().size() == 3;
    }));

    EXPECT_FALSE(f.jobs->singlePortConnect("", port));
    f.drain();
    ASSERT_FALSE(f.shown.empty());
    const auto* refused = std::get_if<event::InputRefused>(&f.shown.back().event);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->message, "Input error!");
    EXPECT_EQ(f.memo().size(), 3u);
    ::send(peer.get(), "late hello", 10, MSG_NOSIGNAL);
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return f.memo().size() == 5;
    }));
    EXPECT_EQ(f.memo()[3], "late hello");
    EXPECT_EQ(f.memo()[4], "Disconnected");
}
