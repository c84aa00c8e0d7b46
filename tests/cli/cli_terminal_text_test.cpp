// A hostile peer's bytes never reach the terminal raw: what `connect` and
// `mail` print of the peer's words is escaped, the rest stays as it was.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "support/cli_runner.h"

namespace corvane {
namespace {

// A loopback listener on an ephemeral port that serves one connection
// on its own thread with `talk(fd)`.
class OnePeer {
public:
    template <class Talk>
    explicit OnePeer(Talk talk) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, talk] {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            talk(c);
            ::close(c);
        });
    }
    ~OnePeer() {
        ::shutdown(fd_, SHUT_RDWR); // ends an accept still waiting
        thread_.join();
        ::close(fd_);
    }
    std::string port() const { return std::to_string(port_); }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
};

void say(int fd, const std::string& text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// One line from the client, without its CR LF; false when it closed.
bool hear(int fd, std::string& line) {
    line.clear();
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line += c;
    }
    return false;
}

// Retitles the window, clears the screen, switches to red, moves the cursor.
const std::string kHostile = "\x1b]0;owned\x07\x1b[2J\x1b[31mred\x1b[H";
const std::string kShown = "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred\\x1b[H";

TEST(CliTerminalText, ConnectShowsThePeersControlCharactersEscaped) {
    OnePeer peer([](int fd) { say(fd, kHostile + " greeting\r\nsecond\tline\r\n"); });
    const auto r = test::runCli({"connect", "127.0.0.1", peer.port()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    // The data as one entry, its line breaks and tab kept.
    EXPECT_NE(r.out.find(kShown + " greeting\r\nsecond\tline\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Port:" + peer.port() + "=>Connect OK\n"), std::string::npos) << r.out;
}

TEST(CliTerminalText, MailShowsTheServersReplyEscaped) {
    OnePeer peer([](int fd) {
        say(fd, "220 " + kHostile + " ready\r\n");
        std::string line;
        bool data = false;
        while (hear(fd, line)) {
            if (data) {
                if (line == ".") {
                    data = false;
                    say(fd, "250 Mail " + kHostile + " queued\r\n");
                }
            } else if (line.rfind("AUTH", 0) == 0) {
                say(fd, "504 no login here\r\n");
            } else if (line == "DATA") {
                data = true;
                say(fd, "354 go on\r\n");
            } else if (line == "QUIT") {
                say(fd, "221 bye\r\n");
                return;
            } else {
                say(fd, "250 Mail " + kHostile + " queued\r\n"); // RSET's reply is the one shown
            }
        }
    });
    const auto r = test::runCli({"mail", "--host", "127.0.0.1", "--port", peer.port(), "--user", "ops@example.org",
                                 "--to", "a@example.org", "--timeout", "20000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Reply:Mail " + kShown + " queued Code:250\n");
}

} // namespace
} // namespace corvane
