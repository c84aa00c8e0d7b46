// corvane-cli scan and port-desc: the lines as the lists show them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loopback_namespace.h"
#include "scan_recorder.h"

extern char** environ;

namespace corvane {
namespace {

// Runs corvane-cli with the arguments, without a shell, and returns its
// standard output.
std::string cli(std::vector<std::string> args) {
    args.insert(args.begin(), CORVANE_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while (rc == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    if (rc == 0) ::waitpid(pid, nullptr, 0);
    return text;
}

std::set<std::string> lines(const std::string& text) {
    std::set<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.insert(line);
    return result;
}

TEST(PortScanCli, PrintsTheRowsAsTheListsShowThem) {
    REQUIRE_PRIVATE_LOOPBACK();
    test::TcpListener ssh(22), commplex(5000);
    test::UdpResponder echo(7, 1);
    EXPECT_EQ(lines(cli({"scan", "127.0.0.1"})),
              (std::set<std::string>{"tcp 22 Open SSH Remote Login Protocol", "tcp 5000 Open ", "udp 7 Open  Echo "}));
    EXPECT_EQ(cli({"scan", "127.0.0.1", "--tcp", "--json"}),
              "[\n{\"proto\":\"tcp\",\"port\":22,\"state\":\"Open\",\"desc\":\"SSH Remote Login Protocol\"},\n"
              "{\"proto\":\"tcp\",\"port\":5000,\"state\":\"Open\",\"desc\":\"\"}\n]\n");
    EXPECT_EQ(cli({"port-desc", "udp", "5000"}), "[   ]\n");
    EXPECT_EQ(cli({"port-desc", "tcp", "15"}), "[ Unassigned [was netstat] ]\n");
    EXPECT_EQ(cli({"port-desc", "udp", "15"}), "[]\n");
}

} // namespace
} // namespace corvane
