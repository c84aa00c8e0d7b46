// corvane-cli over IPv6, in a network namespace of the test's own with
// its own /etc/hosts: the monitor in its three modes on IPv6 hosts (::1,
// unique-local and link-local addresses, a name with only an IPv6
// address), its ping.log lines and JSON family, an alert mail to a server
// on ::1 reached by a name, the check history of IPv6 host texts, and -4 / -6.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "probes/net_address.h"
#include "smtp_sink.h"
#include "support/cli_runner.h"
#include "support/ipv6_link.h"
#include "support/netns.h"
#include "support/temp_dir.h"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr const char* kHostsFile = "127.0.0.1 localhost\n"
                                   "::1 localhost ip6-localhost\n"
                                   "fd00:202::2 v6only.corvane.test\n";

// A TCP port open on every IPv6 address of the namespace.
struct AnyListener6 {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    AnyListener6() {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        socklen_t length = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(fd, 16) != 0) return;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin6_port);
    }
    ~AnyListener6() { ::close(fd); }
};

int closedPort6() {
    AnyListener6 l;
    return l.port;
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each JSON line as "host family mode check ok", read by Debian's Python.
std::string parsedJson(const std::filesystem::path& dir, const std::string& out) {
    std::ofstream(dir / "out.jsonl") << out;
    std::ofstream(dir / "parse.py") << "import json,sys\n"
                                       "for l in open(sys.argv[1]):\n"
                                       "    o=json.loads(l)\n"
                                       "    print(o['host'],o['family'],o['mode'],o['check'],o['ok'])\n";
    const std::string command =
        "/usr/bin/python3 '" + (dir / "parse.py").string() + "' '" + (dir / "out.jsonl").string() + "'";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "no python";
    std::string parsed;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) parsed.append(buf, n);
    return ::pclose(p) == 0 ? parsed : "unparsed: " + out;
}

std::string cli(const std::vector<std::string>& args, const std::filesystem::path& dir, const std::string& input = {}) {
    const CliResult r = runCli(args, isolatedIn(dir, input));
    return r.status == 0 ? std::string() : args[0] + " " + args[1] + ": " + r.err;
}

} // namespace

TEST(CliMonitorIPv6, ThreeModesLogLinesJsonFamilyMailAndHistory) {
    std::string linkLocal = std::string(kLinkLocal6) + "%" + kLinkName6;
    auto result = inNetworkNamespace([&]() -> std::string {
        if (!addIpv6Link()) return "no link";
        if (!useHostsFile(kHostsFile)) return "no hosts file";
        TempDir dir;
        AnyListener6 listener;
        const int open = listener.port, closed = closedPort6();
        SmtpSink sink("monitor@corvane.test", "pw-123", "::1");
        if (!sink.running()) return "no smtp server";
        std::string errors;
        errors += cli({"hosts", "add", "127.0.0.1"}, dir.path());
        errors += cli({"hosts", "add", "::1"}, dir.path());
        errors += cli({"hosts", "add", "[fd00:202::1]", "--mode", "port:" + std::to_string(open)}, dir.path());
        errors += cli({"hosts", "add", "[::1]", "--mode", "both:" + std::to_string(closed)}, dir.path());
        errors += cli({"hosts", "add", linkLocal}, dir.path());
        errors += cli({"hosts", "add", "v6only.corvane.test", "--mode", "port:" + std::to_string(closed)}, dir.path());
        // The mail server by a name that has only its IPv6 address.
        errors += cli({"alert", "v6only.corvane.test", "set", "1", "--threshold", "1", "--smtp-host", "ip6-localhost",
                       "--smtp-port", std::to_string(sink.port()), "--user", "monitor@corvane.test", "--to",
                       "ops@corvane.test", "--subject", "down", "--message", "v6 host down", "--password-file", "-"},
                      dir.path(), "pw-123\n");
        if (!errors.empty()) return errors;

        const CliResult r = runCli({"monitor", "--passes", "1", "--msec", "0", "--json"}, isolatedIn(dir.path()));
        if (r.status != 0) return "monitor: " + r.err;
        std::string out = std::to_string(open) + " " + std::to_string(closed) + "\n" + readAll(dir / "ping.log") +
                          "--\n" + parsedJson(dir.path(), r.out) + "--\n" + sink.mail(1, std::chrono::seconds(10)) +
                          "\n--\n";
        for (const std::string& host : {std::string("::1"), linkLocal}) {
            const CliResult h = runCli({"history", host, "--json"}, isolatedIn(dir.path()));
            out += std::to_string(std::count(h.out.begin(), h.out.end(), '{')) + " ";
        }
        for (const char* family : {"-4", "-6"}) {
            const CliResult h = runCli({"resolve", "localhost", family}, isolatedIn(dir.path()));
            out += h.out;
        }
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";

    int open = 0, closed = 0;
    ASSERT_EQ(std::sscanf(result->c_str(), "%d %d", &open, &closed), 2) << *result;
    result->erase(0, result->find('\n') + 1);
    const size_t a = result->find("--\n"), b = result->find("--\n", a + 3), c = result->find("\n--\n", b + 3);
    ASSERT_NE(c, std::string::npos) << *result;
    const std::string log = result->substr(0, a), json = result->substr(a + 3, b - a - 3),
                      mail = result->substr(b + 3, c - b - 3), rest = result->substr(c + 4);

    // ping.log: the lines of the IPv4 checks, with the IPv6 text where the address stands.
    const std::string stamp = "\\S+ \\S+ ";
    const std::string port = std::to_string(open), refused = std::to_string(closed);
    const std::regex lines[] = {
        std::regex(" " + stamp + "127\\.0\\.0\\.1 17Bytes \\d+ms 64"),
        std::regex(" " + stamp + "::1 17Bytes \\d+ms 64"),
        std::regex(" " + stamp + "\\[fd00:202::1\\] \\(S:" + port + " port OK\\)"),
        std::regex(" " + stamp + "\\[::1\\] 17Bytes \\d+ms 64"),
        std::regex(" " + stamp + "fe80::202:1%cv6a 17Bytes \\d+ms 64"),
        std::regex("\\*" + stamp + "v6only\\.corvane\\.test \\(S:" + refused + " port close\\)"),
    };
    std::vector<std::string> logLines = splitLines(log);
    // An alert line may follow the failure; the checks' lines come first.
    ASSERT_GE(logLines.size(), std::size(lines)) << log;
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_TRUE(std::regex_match(logLines[i], lines[i])) << i << ": " << logLines[i];

    EXPECT_EQ(json, "127.0.0.1 ipv4  ping True\n"
                    "::1 ipv6  ping True\n"
                    "[fd00:202::1] ipv6 S:" + port + " port True\n"
                    "[::1] ipv6 A:" + refused + " ping True\n" +
                    linkLocal + " ipv6  ping True\n"
                    "v6only.corvane.test ipv6 S:" + refused + " port False\n");

    EXPECT_NE(mail.find("from monitor@corvane.test\nto ops@corvane.test\nauth monitor@corvane.test\n"),
              std::string::npos) << mail;
    EXPECT_TRUE(std::regex_search(mail, std::regex("\nsubject \\S+ \\S+ \\(v6only\\.corvane\\.test\\) down\n")))
        << mail;
    // One check of each in the history; -4 and -6 choose localhost's family.
    EXPECT_EQ(rest, "1 1 127.0.0.1\n::1\n");
}
