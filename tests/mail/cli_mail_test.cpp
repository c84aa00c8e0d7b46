// corvane-cli mail refuses what it cannot send before it connects, reads
// only a bounded first line of the password file, and ends on Ctrl-C while
// it waits for that file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A listening port that never accepts: a connection attempt shows as a
// pending connection.
class QuietListener {
public:
    QuietListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~QuietListener() { ::close(fd_); }
    std::string port() const { return std::to_string(port_); }
    bool connectedTo() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

std::vector<std::string> mailArgs(const std::string& port, const std::string& to, const std::string& subject = "s",
                                  const std::string& message = "m", const std::string& user = "ops@example.org") {
    return {"mail", "--host", "127.0.0.1", "--port", port, "--user", user, "--to", to, "--subject", subject,
            "--message", message, "--timeout", "2000"};
}

TEST(MailCli, EveryFieldIsCheckedBeforeConnecting) {
    struct Case {
        const char* name;
        std::vector<std::string> (*args)(const std::string& port);
        const char* says;
    };
    const std::vector<Case> cases{
        {"recipient with an angle bracket and a TAB",
         [](const std::string& p) { return mailArgs(p, "d@x.org>\tsize=1>"); }, "control character or an angle bracket"},
        {"recipient with an angle bracket", [](const std::string& p) { return mailArgs(p, "a@x.org>,b@x.org"); },
         "control character or an angle bracket"},
        {"recipient with a line break", [](const std::string& p) { return mailArgs(p, "a@x.org\r\nRSET"); },
         "control character"},
        {"subject with a line break", [](const std::string& p) { return mailArgs(p, "a@x.org", "a\r\nBcc: x"); },
         "--subject holds a line break"},
        {"message with a line break", [](const std::string& p) { return mailArgs(p, "a@x.org", "s", "one\ntwo"); },
         "--message holds a line break"},
        {"sender without @", [](const std::string& p) { return mailArgs(p, "a@x.org", "s", "m", "nobody"); },
         "--user must be a full mail address"},
        {"empty recipient", [](const std::string& p) { return mailArgs(p, "a@x.org,,b@x.org"); },
         "--to holds an empty address"},
        {"unknown security", [](const std::string& p) {
             auto a = mailArgs(p, "a@x.org");
             a.insert(a.end(), {"--tls", "ssl"});
             return a;
         }, "--tls takes none, starttls or tls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietListener server;
        auto r = test::runCli(c.args(server.port()));
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.printed().find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(server.connectedTo()) << "refused before any connection";
    }
}

TEST(MailCli, PasswordFileGivesABoundedFirstLineOnly) {
    QuietListener server;
    auto args = mailArgs(server.port(), "a@x.org");
    args.insert(args.end(), {"--password-file", "/dev/zero"});
    const auto start = std::chrono::steady_clock::now();
    auto r = test::runCli(args);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.printed().find("the first line of the password file is longer than 1024 bytes"), std::string::npos)
        << r.out << r.err;
    EXPECT_FALSE(server.connectedTo());
}

TEST(MailCli, CtrlCEndsTheWaitForAPasswordFifo) {
    test::TempDir dir;
    const std::string fifo = (dir / "pw").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QuietListener server;
    auto args = mailArgs(server.port(), "a@x.org");
    args.insert(args.end(), {"--password-file", fifo});
    test::RunningCli running(args);
    ASSERT_GT(running.pid(), 0);
    // Once the command holds the FIFO open it waits on it; then SIGINT, as
    // Ctrl-C sends it.
    const auto opened = [&] {
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(running.pid()) + "/fd", ec))
            if (std::filesystem::read_symlink(fd.path(), ec) == fifo) return true;
        return false;
    };
    for (int i = 0; i < 200 && !opened(); ++i) std::this_thread::sleep_for(50ms);
    if (!opened()) {
        running.finish(0ms);
        FAIL() << "the command never opened the password FIFO";
    }
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    running.signal(SIGINT);
    auto r = running.finish();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.printed().find("stopped while reading the password file"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(server.connectedTo());
}

} // namespace
} // namespace corvane
