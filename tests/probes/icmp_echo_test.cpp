#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "probes/icmp_echo.h"
#include "support/netns.h"
#include "support/unanswered_link.h"

using namespace corvane;
using namespace std::chrono_literals;

TEST(IcmpPing, LoopbackReplyFillsAllFourTexts) {
    std::string status, size, rtt, ttl;
    EchoOutcome o = icmpPing("127.0.0.1", 20000, status, size, rtt, ttl);
    ASSERT_EQ(o, EchoOutcome::Reply);
    EXPECT_EQ(status, "127.0.0.1");
    EXPECT_EQ(size, "17");
    EXPECT_EQ(rtt.substr(rtt.size() - 2), "ms");
    EXPECT_EQ(ttl, "64"); // Linux answers with its default TTL
}

TEST(IcmpPing, TextThatIsNotAnAddressAnswersAtOnce) {
    std::string status = "s", size = "z", rtt = "r", ttl = "t";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(icmpPing("error", 20000, status, size, rtt, ttl), EchoOutcome::InvalidAddress);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(status, "Invalid IP Address");
    EXPECT_EQ(size + rtt + ttl, "zrt");
}

TEST(IcmpPing, SilentHostGivesNoResponseAndLeavesTheRestUnchanged) {
    auto result = test::inNetworkNamespace([] {
        std::string status = "before", size = "S", rtt = "R", ttl = "T";
        icmpPing("127.0.0.1", 300, status, size, rtt, ttl);
        return status + "|" + size + "|" + rtt + "|" + ttl;
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "No Response|S|R|T");
}

// An absent host on the local link: address resolution gives up and the
// kernel reports the host unreachable on the socket. The echo ends then,
// with the no-reply result, instead of waiting out its 20 s. Both kinds of
// ICMP socket: the datagram one (ping_group_range opened) and the raw one.
TEST(IcmpPing, UnreachableReportEndsTheWaitWithNoResponse) {
    for (const bool datagramSocket : {true, false}) {
        auto result = test::inNetworkNamespace([datagramSocket] {
            if (!test::addUnansweredLink(300)) return std::string("no link");
            if (datagramSocket) {
                FILE* f = std::fopen("/proc/sys/net/ipv4/ping_group_range", "w");
                if (!f) return std::string("no ping group range");
                std::fputs("0 2147483647", f);
                std::fclose(f);
            }
            std::string status = "before", size = "S", rtt = "R", ttl = "T";
            const auto start = std::chrono::steady_clock::now();
            const EchoOutcome o = icmpPing(test::kUnansweredAddress, 20000, status, size, rtt, ttl);
            const auto took = std::chrono::steady_clock::now() - start;
            return std::string(o == EchoOutcome::NoResponse ? "no response" : "other") + "|" + status + "|" + size +
                   "|" + rtt + "|" + ttl + "|" + (took < 10s ? "early" : "waited");
        });
        if (!result) GTEST_SKIP() << "no network namespace here";
        if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
        EXPECT_EQ(*result, "no response|No Response|S|R|T|early") << (datagramSocket ? "datagram" : "raw");
    }
}

TEST(IcmpPing, StopAbandonsAnEchoInFlight) {
    auto result = test::inNetworkNamespace([] {
        std::stop_source source;
        std::thread stopper([&] { std::this_thread::sleep_for(100ms); source.request_stop(); });
        std::string status = "before", size, rtt, ttl;
        auto start = std::chrono::steady_clock::now();
        EchoOutcome o = icmpPing("127.0.0.1", 20000, status, size, rtt, ttl, source.get_token());
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        stopper.join();
        return std::string(o == EchoOutcome::Stopped ? "stopped" : "other") + "|" + status + "|" +
               (took < 1s ? "fast" : "slow:" + std::to_string(took.count()));
    }, /*ignoreEcho=*/true);
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "stopped|before|fast");
}

TEST(IcmpPing, NoIcmpSocketRaisesCreateIcmpFailed) {
    // Without CAP_NET_RAW and outside ping_group_range, neither socket opens.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        ::syscall(SYS_capget, &hdr, data);
        data[0].effective &= ~(1u << CAP_NET_RAW);
        data[0].permitted &= ~(1u << CAP_NET_RAW);
        ::syscall(SYS_capset, &hdr, data);
        // Leave the ping group range too, in case it includes us.
        gid_t nobody = 65534;
        [[maybe_unused]] int r1 = ::setgroups(0, nullptr);
        [[maybe_unused]] int r2 = ::setresgid(nobody, nobody, nobody);
        std::string out;
        try {
            std::string s, z, r, t;
            icmpPing("127.0.0.1", 1000, s, z, r, t);
            out = "no error";
        } catch (const IcmpError& e) {
            out = e.what();
        }
        [[maybe_unused]] auto n = ::write(pipefd[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(pipefd[1]);
    char buf[64] = {};
    [[maybe_unused]] auto n = ::read(pipefd[0], buf, sizeof buf - 1);
    ::close(pipefd[0]);
    ::waitpid(pid, nullptr, 0);
    if (std::string(buf) == "no error") GTEST_SKIP() << "this machine lets everyone open ICMP sockets";
    EXPECT_STREQ(buf, "Create ICMP Failed");
}
