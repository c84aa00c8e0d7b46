// Servers that never finish a reply: however they send (continuation lines
// forever, short lines forever, one byte a second, one endless line), the
// reply time-out ends corvane-cli mail on time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "support/cli_runner.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sends `chunk` after `pause`, over and over, from the moment `after` has
// been received (empty: at once), until the client goes or 10 s pass.
class HostileServer {
public:
    HostileServer(std::string before, std::string after, std::string chunk, std::chrono::milliseconds pause)
        : before_(std::move(before)), after_(std::move(after)), chunk_(std::move(chunk)), pause_(pause) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HostileServer() {
        done_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    void serve() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return;
        const int peer = ::accept(fd_, nullptr, nullptr);
        if (peer < 0) return;
        const auto end = Clock::now() + 10s;
        ::send(peer, before_.data(), before_.size(), MSG_NOSIGNAL);
        std::string got;
        while (!after_.empty() && got.find(after_) == std::string::npos && Clock::now() < end && !done_) {
            pollfd q{peer, POLLIN, 0};
            if (::poll(&q, 1, 50) != 1) continue;
            char buf[512];
            const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        while (Clock::now() < end && !done_) {
            pollfd q{peer, POLLOUT, 0};
            if (::poll(&q, 1, 50) != 1) continue;
            if (::send(peer, chunk_.data(), chunk_.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) break;
            if (pause_.count()) std::this_thread::sleep_for(pause_);
        }
        ::close(peer);
    }

    std::string before_, after_, chunk_;
    std::chrono::milliseconds pause_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(MailHostileServer, ReplyTimeOutEndsTheCommandHoweverTheServerSends) {
    struct Case {
        const char* name;
        std::string before, after, chunk;
        std::chrono::milliseconds pause;
    };
    const std::string tenMegabytes(10 * 1024 * 1024, 'a');
    const std::vector<Case> cases{
        {"greeting of continuation lines forever", "", "", "220-still greeting\r\n", 5ms},
        {"EHLO answered by continuation lines forever", "220 hostile.test ready\r\n", "\r\n", "250-x\r\n", 0ms},
        {"short lines forever", "", "", "x\r\n", 1ms},
        {"one byte a second", "", "", "2", 1000ms},
        {"a 10 MB line", "", "", tenMegabytes, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer server(c.before, c.after, c.chunk, c.pause);
        const auto start = Clock::now();
        auto r = test::runCli({"mail", "--host", "127.0.0.1", "--port", std::to_string(server.port()), "--user",
                                      "ops@example.org", "--to", "admin@example.org", "--timeout", "2000"});
        const auto took = Clock::now() - start;
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_LT(took, 3s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_GE(took, 1900ms) << "the whole reply time was given";
        EXPECT_NE(r.printed().find("No reply from the server within 2000 ms."), std::string::npos) << r.out << r.err;
    }
}

} // namespace
} // namespace corvane
