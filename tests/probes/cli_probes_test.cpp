// corvane-cli resolve, echo and probe-tcp: what they print and how they exit.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

#include "support/cli_runner.h"

TEST(CliProbes, AnswersAndExitStatus) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string open = std::to_string(ntohs(a.sin_port));

    // What each stream holds, matched whole.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"resolve", "localhost"}, 0, "127\\.0\\.0\\.1\n", ""},
        {{"resolve", "localhost/a/b"}, 0, "127\\.0\\.0\\.1/a/b\n", ""},
        {{"resolve", "123"}, 1, "error\n", "IP Error!\n"},
        {{"probe-tcp", "127.0.0.1", open}, 0, "1\n", ""},
        {{"probe-tcp", "error", "80"}, 0, "-2\n", ""},
        {{"echo", "127.0.0.1", "--count", "2", "--timeout", "2000"}, 0,
         "(Status=127\\.0\\.0\\.1 Size=17 RTT=\\d+ms TTL=64\n){2}", ""},
        {{"echo", "error"}, 1, "Status=Invalid IP Address Size= RTT= TTL=\n", ""},
        // Bad arguments: a non-zero status and one line saying what is wrong.
        {{"probe-tcp", "127.0.0.1"}, 2, "", "corvane-cli: [^\n]+\n"},
        {{"probe-tcp", "127.0.0.1", "http"}, 2, "", "corvane-cli: [^\n]+\n"},
        {{"echo", "127.0.0.1", "--count"}, 2, "", "corvane-cli: [^\n]+\n"},
        {{"echo", "127.0.0.1", "--timeout", "70000"}, 2, "", "corvane-cli: [^\n]+\n"},
        {{"no-such-command"}, 2, "", "corvane-cli: [^\n]+\n"},
    };
    for (const auto& c : cases) {
        const corvane::test::CliResult r = corvane::test::runCli(c.args);
        const std::string shown = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
        EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << shown << "\n" << r.out;
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << shown << "\n" << r.err;
    }
    ::close(listener);
}
