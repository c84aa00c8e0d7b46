// The shared non-blocking connect on real loopback sockets, and its
// failures at once inside a network namespace of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "monitor/loopback.h"
#include "full_listener.h"
#include "probes/nonblocking_connect.h"
#include "support/netns.h"

using namespace corvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::closedPort;
using test::Listener;

namespace {

const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);


std::string name(ConnectStart::State state) {
    switch (state) {
    case ConnectStart::State::NoSocket: return "no socket";
    case ConnectStart::State::Connected: return "connected";
    case ConnectStart::State::InProgress: return "in progress";
    case ConnectStart::State::Failed: return "failed";
    }
    return "?";
}

} // namespace

// Started and finished as an event loop does it: each outcome, whether the
// kernel settles the connect inside connect() or later.
TEST(NonblockingConnect, StartThenFinishGivesEachOutcome) {
    Listener open;
    const int closed = closedPort();
    const int selfPort = closedPort();
    // Bound to the very port it connects to: the kernel pairs the socket
    // with itself, which is no listener.
    auto bindToTarget = [&](int fd) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = kLoopback;
        a.sin_port = htons(static_cast<std::uint16_t>(selfPort));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "runs before connect";
    };
    struct Case {
        const char* what;
        int port;
        std::function<void(int)> beforeConnect;
        int outcome;
    };
    const Case cases[] = {
        {"open port", open.port(), {}, 0},
        {"closed port", closed, {}, ECONNREFUSED},
        {"paired with itself", selfPort, bindToTarget, ECONNREFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Clock::now();
        const ConnectStart start = startConnect(kLoopback, static_cast<std::uint16_t>(c.port), c.beforeConnect);
        ASSERT_GE(start.fd, 0) << name(start.state);
        EXPECT_TRUE(::fcntl(start.fd, F_GETFL) & O_NONBLOCK);
        EXPECT_TRUE(::fcntl(start.fd, F_GETFD) & FD_CLOEXEC);
        EXPECT_GE(start.began, before);
        int outcome = start.error;
        if (start.state == ConnectStart::State::InProgress) {
            ASSERT_EQ(waitFd(start.fd, POLLOUT, 5s, {}), WaitResult::Ready);
            outcome = connectError(start.fd);
        } else {
            EXPECT_EQ(start.state, c.outcome == 0 ? ConnectStart::State::Connected : ConnectStart::State::Failed);
        }
        EXPECT_EQ(outcome, c.outcome) << name(start.state);
        ::close(start.fd);
    }
}

// The waiting connect: a descriptor only when connected, and the errno of
// each way it can end.
TEST(NonblockingConnect, ConnectTcpEndsByAnswerTimeOutOrStop) {
    Listener open;
    const int closed = closedPort();
    FullListener silent;
    if (!silent.full) GTEST_SKIP() << "this kernel does not drop handshakes to a full listener";
    std::stop_source stopped;
    stopped.request_stop();
    struct Case {
        const char* what;
        int port;
        std::chrono::milliseconds timeout;
        std::chrono::milliseconds stopAfter; // negative: no stop
        std::stop_source source;
        int error;
        std::chrono::milliseconds atLeast;
    };
    Case cases[] = {
        {"open port", open.port(), 20s, -1ms, {}, 0, 0ms},
        {"closed port", closed, 20s, -1ms, {}, ECONNREFUSED, 0ms},
        {"no answer", silent.listener.port(), 300ms, -1ms, {}, ETIMEDOUT, 300ms},
        {"stopped while waiting", silent.listener.port(), 20s, 150ms, {}, ECANCELED, 150ms},
        {"stopped before", silent.listener.port(), 20s, -1ms, stopped, ECANCELED, 0ms},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::jthread stopper;
        if (c.stopAfter >= 0ms)
            stopper = std::jthread([&c] {
                std::this_thread::sleep_for(c.stopAfter);
                c.source.request_stop();
            });
        int error = -1;
        const auto start = Clock::now();
        const int fd = connectTcp(kLoopback, static_cast<unsigned short>(c.port), c.source.get_token(), c.timeout, error);
        const auto took = Clock::now() - start;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fd >= 0, c.error == 0);
        EXPECT_GE(took, c.atLeast - 10ms);
        EXPECT_LT(took, 5s) << "well under the 20 s it could wait";
        if (fd >= 0) ::close(fd);
    }
}

// What fails inside connect() or socket() is reported at once, with its
// errno: no route (the namespace has only its loopback) and no descriptor.
TEST(NonblockingConnect, FailsAtOnceWithTheErrno) {
    const auto result = test::inNetworkNamespace([] {
        std::string out;
        const ConnectStart noRoute = startConnect(htonl(0x0a090909), 80); // 10.9.9.9
        out += name(noRoute.state) + " " + std::to_string(noRoute.error) + (noRoute.fd >= 0 ? " fd" : " -") + ";";
        if (noRoute.fd >= 0) ::close(noRoute.fd);
        rlimit none{0, 0};
        ::getrlimit(RLIMIT_NOFILE, &none);
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &none);
        const ConnectStart noSocket = startConnect(kLoopback, 80);
        out += name(noSocket.state) + " " + std::to_string(noSocket.error) + (noSocket.fd >= 0 ? " fd" : " -");
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace";
    EXPECT_EQ(*result, "failed " + std::to_string(ENETUNREACH) + " fd;no socket " + std::to_string(EMFILE) + " -");
}
