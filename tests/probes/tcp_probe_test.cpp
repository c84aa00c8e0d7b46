#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "probes/tcp_probe.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {
// A listener on an ephemeral loopback port.
struct Listener {
    int fd = -1;
    unsigned short port = 0;
    explicit Listener(int backlog = 16) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, backlog);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

unsigned short closedPort() {
    Listener l;
    return l.port; // closed again when l goes
}

int openDescriptors() {
    int n = 0;
    DIR* d = ::opendir("/proc/self/fd");
    while (::readdir(d)) ++n;
    ::closedir(d);
    return n;
}
} // namespace

TEST(ProbeTcpPort, ResultCodes) {
    Listener open;
    unsigned short closed = closedPort();
    const int before = openDescriptors();
    struct Case { unsigned int port; std::string address; int code; };
    const Case cases[] = {
        {open.port, "127.0.0.1", 1},
        {open.port, " 127.0.0.1 ", 1},         // the address is trimmed
        {65536u + open.port, "127.0.0.1", -1}, // no port, though its low 16 bits name an open one
        {closed, "127.0.0.1", -1},
        {open.port, "error", -2},
        {open.port, "", -2},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(probeTcpPort(c.port, c.address), c.code) << c.address << ":" << c.port;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "no case waits for a time-out";
    }
    EXPECT_EQ(openDescriptors(), before) << "every socket is closed";
}

TEST(ProbeTcpPort, ListenerSeesAConnectionWithNoData) {
    Listener open;
    ASSERT_EQ(probeTcpPort(open.port, "127.0.0.1"), 1);
    int conn = ::accept(open.fd, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    char c;
    EXPECT_EQ(::recv(conn, &c, 1, 0), 0) << "the probe sends nothing and closes";
    ::close(conn);
}

TEST(ProbeTcpPort, StopAbandonsAConnectInFlight) {
    // A listener whose accept queue is full drops further SYNs: a connect to
    // it hangs until its time-out.
    Listener full(0);
    int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(full.port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    std::stop_source source;
    std::thread stopper([&] { std::this_thread::sleep_for(200ms); source.request_stop(); });
    auto start = std::chrono::steady_clock::now();
    int code = probeTcpPort(full.port, "127.0.0.1", source.get_token(), 20s);
    auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    ::close(filler);
    EXPECT_EQ(code, -1);
    EXPECT_LT(took, 2s) << "well under the 20 s the connect would wait";
}
