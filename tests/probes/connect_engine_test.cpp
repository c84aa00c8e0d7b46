// The epoll connect engine against real loopback listeners: each outcome
// under its tag, a kept connection, the time-out, a dropped attempt, and
// descriptors running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "monitor/loopback.h"
#include "probes/connect_engine.h"
#include "full_listener.h"
#include "probes/nonblocking_connect.h"
#include "support/loopback_port.h"
#include "support/netns.h"

using namespace corvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = ConnectEngine::Outcome;
using test::closedPort;
using test::Listener;

namespace {

const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

struct Seen {
    std::uint64_t tag;
    Outcome outcome;
    int error;
    bool hadSocket;
};

// An engine whose reports are kept in order.
struct Recorded {
    std::vector<Seen> seen;
    std::function<void(ConnectEngine::Report&)> also;
    ConnectEngine engine{[this](ConnectEngine::Report& r) {
        seen.push_back({r.tag, r.outcome, r.error, r.fd >= 0});
        if (also) also(r);
    }};

    // Polls until `count` reports are in, at most `limit`.
    void pollFor(size_t count, std::chrono::milliseconds timeout, std::chrono::seconds limit = 5s) {
        const auto until = Clock::now() + limit;
        while (seen.size() < count && Clock::now() < until) {
            ASSERT_TRUE(engine.poll(engine.waitMs(timeout)));
            engine.expire(timeout);
        }
    }
};

} // namespace

TEST(ConnectEngine, ReportsEachOutcomeUnderItsTag) {
    Listener open;
    const int closed = closedPort();
    Recorded r;
    ASSERT_TRUE(r.engine.usable());
    r.engine.start(kLoopback, static_cast<std::uint16_t>(open.port()), 7);
    r.engine.start(kLoopback, static_cast<std::uint16_t>(closed), 9);
    r.pollFor(2, 2s);
    ASSERT_EQ(r.seen.size(), 2u);
    std::sort(r.seen.begin(), r.seen.end(), [](const Seen& a, const Seen& b) { return a.tag < b.tag; });
    EXPECT_EQ(r.seen[0].outcome, Outcome::Connected);
    EXPECT_EQ(r.seen[0].error, 0);
    EXPECT_TRUE(r.seen[0].hadSocket);
    EXPECT_EQ(r.seen[1].tag, 9u);
    EXPECT_EQ(r.seen[1].outcome, Outcome::Refused);
    EXPECT_EQ(r.seen[1].error, ECONNREFUSED);
    EXPECT_FALSE(r.seen[1].hadSocket);
    EXPECT_EQ(r.engine.inFlight(), 0);
}

// A caller that wants the connection (to read a greeting) keeps it; the
// engine neither closes nor watches it afterwards.
TEST(ConnectEngine, AKeptConnectionStaysOpenForTheCaller) {
    Listener greeter;
    std::jthread server([&] {
        const int peer = ::accept(greeter.fd(), nullptr, nullptr);
        if (peer < 0) return;
        [[maybe_unused]] auto n = ::write(peer, "220 ready\r\n", 11);
        pollfd p{peer, POLLIN, 0};
        ::poll(&p, 1, 5000); // until the client closes
        ::close(peer);
    });
    int kept = -1;
    Recorded r;
    r.also = [&](ConnectEngine::Report& report) {
        if (report.outcome != Outcome::Connected) return;
        report.keep = true;
        kept = report.fd;
    };
    r.engine.start(kLoopback, static_cast<std::uint16_t>(greeter.port()), 1);
    r.pollFor(1, 2s);
    ASSERT_GE(kept, 0);
    r.engine.poll(50); // nothing more is reported for it
    EXPECT_EQ(r.seen.size(), 1u);
    ASSERT_EQ(waitFd(kept, POLLIN, 5s, {}), WaitResult::Ready);
    char text[32] = {};
    EXPECT_EQ(::read(kept, text, sizeof text - 1), 11);
    EXPECT_STREQ(text, "220 ready\r\n");
    ::close(kept);
}

// An attempt that gets no answer ends at its time-out, measured from its
// start with the time-out given when asked; a dropped one is never reported.
TEST(ConnectEngine, SilentAttemptsTimeOutOrAreDropped) {
    FullListener silent;
    if (!silent.full) GTEST_SKIP() << "this kernel does not drop handshakes to a full listener";
    const auto port = static_cast<std::uint16_t>(silent.listener.port());
    Recorded r;
    const auto started = Clock::now();
    ASSERT_EQ(r.engine.start(kLoopback, port, 1), ConnectEngine::Start::InFlight);
    ASSERT_EQ(r.engine.start(kLoopback, port, 2), ConnectEngine::Start::InFlight);
    EXPECT_EQ(r.engine.inFlight(), 2);
    EXPECT_EQ(r.engine.drop([](std::uint64_t tag) { return tag == 2; }), 1);
    EXPECT_EQ(r.engine.inFlight(), 1);
    r.engine.expire(10s);
    EXPECT_TRUE(r.seen.empty()) << "not yet due";
    r.pollFor(1, 300ms);
    const auto took = Clock::now() - started;
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].tag, 1u);
    EXPECT_EQ(r.seen[0].outcome, Outcome::TimedOut);
    EXPECT_EQ(r.seen[0].error, ETIMEDOUT);
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(r.engine.inFlight(), 0);
    r.engine.poll(50);
    EXPECT_EQ(r.seen.size(), 1u) << "the dropped attempt stays unreported";
}

// Out of descriptors: while another socket of the shared count is open the
// attempt waits (nothing reported), else it fails with the errno.
TEST(ConnectEngine, OutOfDescriptorsWaitsWhileOthersHoldSocketsElseReportsNoSocket) {
    std::atomic<int> open{0};
    std::vector<Seen> seen;
    ConnectEngine engine([&](ConnectEngine::Report& r) { seen.push_back({r.tag, r.outcome, r.error, r.fd >= 0}); },
                         &open);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    open = 1; // another engine's socket
    const auto waiting = engine.start(kLoopback, 80, 1);
    open = 0;
    const auto failing = engine.start(kLoopback, 80, 2);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(waiting, ConnectEngine::Start::Deferred);
    EXPECT_EQ(failing, ConnectEngine::Start::Reported);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 2u);
    EXPECT_EQ(seen[0].outcome, Outcome::NoSocket);
    EXPECT_EQ(seen[0].error, EMFILE);
    EXPECT_EQ(open.load(), 0);
}

// A socket refused at once connects again for the next attempt. Through a
// run of refusals and a change of family each attempt still reads its own
// port's answer, and no descriptor outlives the engine.
TEST(ConnectEngine, RefusedSocketsConnectAgainWithoutMixingAnswers) {
    if (!test::ipv6Loopback()) GTEST_SKIP() << "no ::1 here";
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto before = openDescriptors();
    Listener open4;
    Listener open6("::1");
    const NetAddress v4 = NetAddress::ipv4(kLoopback);
    const NetAddress v6 = *NetAddress::parse("::1");
    const int closed4 = closedPort(), closed6 = closedPort("::1");
    struct Step {
        NetAddress to;
        int port;
        Outcome outcome;
    };
    const std::vector<Step> steps{
        {v4, closed4, Outcome::Refused},    {v4, closed4, Outcome::Refused}, {v4, open4.port(), Outcome::Connected},
        {v4, closed4, Outcome::Refused},    {v6, closed6, Outcome::Refused}, {v6, closed6, Outcome::Refused},
        {v6, open6.port(), Outcome::Connected}, {v4, closed4, Outcome::Refused}, {v4, open4.port(), Outcome::Connected},
        {v6, closed6, Outcome::Refused},
    };
    {
        Recorded r;
        for (size_t i = 0; i < steps.size(); ++i)
            r.engine.start(steps[i].to, static_cast<std::uint16_t>(steps[i].port), i);
        r.pollFor(steps.size(), 2s);
        ASSERT_EQ(r.seen.size(), steps.size());
        std::sort(r.seen.begin(), r.seen.end(), [](const Seen& a, const Seen& b) { return a.tag < b.tag; });
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(r.seen[i].outcome, steps[i].outcome) << "attempt " << i << " to " << steps[i].to.text();
    }
    EXPECT_EQ(openDescriptors(), before + 2) << "the two listeners alone";
}

// No route (a namespace with only its loopback): unreachable, at once.
TEST(ConnectEngine, NoRouteIsUnreachable) {
    const auto result = test::inNetworkNamespace([] {
        Recorded r;
        const auto start = r.engine.start(htonl(0x0a090909), 80, 5); // 10.9.9.9
        if (start != ConnectEngine::Start::Reported || r.seen.size() != 1) return std::string("not at once");
        return std::to_string(static_cast<int>(r.seen[0].outcome)) + " " + std::to_string(r.seen[0].error);
    });
    if (!result) GTEST_SKIP() << "no network namespace";
    EXPECT_EQ(*result, std::to_string(static_cast<int>(Outcome::Unreachable)) + " " + std::to_string(ENETUNREACH));
}
