// corvane-cli monitor on the stored host tree: ping.log lines and stdout
// lines of two passes over loopback hosts, an alert mail to a real SMTP
// server, JSON lines, a stop in the middle of a check, one monitor per store.
#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "support/cli_runner.h"
#include "loopback.h"
#include "smtp_sink.h"
#include "support/temp_dir.h"

using namespace corvane::test;

namespace {

std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return splitLines(text);
}

void cli(const std::vector<std::string>& args, const std::filesystem::path& dir, const std::string& input = {}) {
    const CliResult r = runCli(args, isolatedIn(dir, input));
    ASSERT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
}

// Four loopback hosts and one disabled: a reply, an open port, a refused
// port, and an echo that answers before its fallback port is tried.
struct LoopbackTree {
    Listener open{"127.0.0.2"};
    int closed = closedPort();
    explicit LoopbackTree(const std::filesystem::path& dir) {
        cli({"hosts", "add", "127.0.0.1"}, dir);
        cli({"hosts", "add", "127.0.0.2", "--mode", "port:" + std::to_string(open.port())}, dir);
        cli({"hosts", "add", "127.0.0.3", "--mode", "port:" + std::to_string(closed)}, dir);
        cli({"hosts", "add", "127.0.0.4"}, dir);
        cli({"hosts", "disable", "127.0.0.4"}, dir);
        cli({"hosts", "add", "localhost", "--mode", "both:" + std::to_string(closed)}, dir);
    }
    // One pass as ping.log has it; date and time are any two words.
    std::vector<std::regex> pass() const {
        const std::string stamp = "\\S+ \\S+ ";
        return {std::regex(" " + stamp + "127\\.0\\.0\\.1 17Bytes \\d+ms 64"),
                std::regex(" " + stamp + "127\\.0\\.0\\.2 \\(S:" + std::to_string(open.port()) + " port OK\\)"),
                std::regex("\\*" + stamp + "127\\.0\\.0\\.3 \\(S:" + std::to_string(closed) + " port close\\)"),
                std::regex(" " + stamp + "localhost 17Bytes \\d+ms 64")};
    }
};

TEST(CliMonitor, TwoPassesWriteTheLinesOfPingLogAndSendTheAlert) {
    TempDir dir;
    LoopbackTree tree(dir.path());
    SmtpSink sink("monitor@corvane.test", "pw-123");
    ASSERT_TRUE(sink.running());
    // Threshold 2: the refused port's second failure, in the second pass, mails.
    cli({"alert", "127.0.0.3", "set", "1", "--threshold", "2", "--smtp-host", "127.0.0.1", "--smtp-port",
         std::to_string(sink.port()), "--user", "monitor@corvane.test", "--to", "ops@corvane.test", "--subject",
         "port down", "--message", "127.0.0.3 refuses", "--password-file", "-"},
        dir.path(), "pw-123\n");

    const CliResult r = runCli({"monitor", "--passes", "2", "--msec", "0"}, isolatedIn(dir.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const auto log = fileLines(dir / "ping.log");
    ASSERT_EQ(log.size(), 8u) << r.out;
    const auto pass = tree.pass();
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_TRUE(std::regex_match(log[i], pass[i % pass.size()])) << i << ": " << log[i];
    // Each check's line on stdout is its ping.log line.
    EXPECT_EQ(splitLines(r.out), log);

    // The checks are in the check history too, as the window's are.
    const CliResult history = runCli({"history", "127.0.0.3", "--json"}, isolatedIn(dir.path()));
    EXPECT_EQ(history.status, 0) << history.err;
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '{'), 2) << history.out;

    ASSERT_EQ(sink.count(), 1);
    const std::string mail = sink.mail(1, std::chrono::seconds(10));
    EXPECT_NE(mail.find("from monitor@corvane.test\nto ops@corvane.test\nauth monitor@corvane.test\n"),
              std::string::npos) << mail;
    EXPECT_TRUE(std::regex_search(mail, std::regex("\nsubject \\S+ \\S+ \\(127\\.0\\.0\\.3\\) port down\n")))
        << mail;
    EXPECT_NE(mail.find("\n\n127.0.0.3 refuses"), std::string::npos) << mail;
}

TEST(CliMonitor, JsonIsOneObjectPerCheck) {
    TempDir dir;
    LoopbackTree tree(dir.path());
    const CliResult r = runCli({"monitor", "--passes", "2", "--msec", "0", "--json"}, isolatedIn(dir.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(dir / "out.jsonl") << r.out;
    // Debian's Python parses every line on its own and says what it found.
    const std::string script =
        "import json,sys\n"
        "for l in open(sys.argv[1]):\n"
        "    o=json.loads(l)\n"
        "    print(o['host'],o['mode'],o['check'],o['ok'],o['line']==o['line'].strip('\\n'))\n";
    std::ofstream(dir / "parse.py") << script;
    const std::string command = "/usr/bin/python3 '" + (dir / "parse.py").string() + "' '" +
                                (dir / "out.jsonl").string() + "'";
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string parsed;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) parsed.append(buf, n);
    ASSERT_EQ(::pclose(p), 0) << r.out;
    const std::string port = std::to_string(tree.open.port()), closed = std::to_string(tree.closed);
    const std::string one = "127.0.0.1  ping True True\n127.0.0.2 S:" + port + " port True True\n127.0.0.3 S:" +
                            closed + " port False True\nlocalhost A:" + closed + " ping True True\n";
    EXPECT_EQ(parsed, one + one);
    // The objects' lines are the lines of ping.log.
    EXPECT_EQ(fileLines(dir / "ping.log").size(), 8u);
}

// An alert mail under way: its SMTP session waits on a server that takes
// the connection and never greets, while the checks go on beside it. The
// signal ends the run and closes the session at once, and nothing of the
// mail is reported, on standard error or in ping.log.
TEST(CliMonitor, SignalDuringACheckStopsAtOnceWithNothingAfter) {
    for (int sig : {SIGINT, SIGTERM}) {
        TempDir dir;
        Listener silent; // accepts into its backlog, says nothing
        cli({"hosts", "add", "127.0.0.3", "--mode", "port:" + std::to_string(closedPort())}, dir.path());
        cli({"alert", "127.0.0.3", "set", "1", "--threshold", "1", "--smtp-host", "127.0.0.1", "--smtp-port",
             std::to_string(silent.port()), "--user", "monitor@corvane.test", "--subject", "down", "--message", "m"},
            dir.path());
        RunningCli monitor({"monitor", "--msec", "0"}, isolatedIn(dir.path()));
        pollfd pending{silent.fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&pending, 1, 30000), 1) << "the alert session never connected";
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // well inside the session's wait
        const auto signalled = std::chrono::steady_clock::now();
        monitor.signal(sig);
        const CliResult r = monitor.finish(std::chrono::seconds(60));
        // The session's own time-out is 60 s: ending far sooner means the stop closed it.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(20));
        EXPECT_EQ(r.status, 0) << sig;
        EXPECT_EQ(r.err, "") << sig;
        const auto log = fileLines(dir / "ping.log");
        EXPECT_EQ(splitLines(r.out), log) << sig;
        for (const std::string& line : log) EXPECT_EQ(line[0], '*') << line;
    }
}

TEST(CliMonitor, SecondMonitorOnTheSameStoreRefuses) {
    TempDir dir;
    cli({"hosts", "add", "127.0.0.1"}, dir.path());
    RunningCli first({"monitor", "--msec", "50"}, isolatedIn(dir.path()));
    for (int i = 0; i < 600 && first.outSoFar().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(first.outSoFar().empty());

    const CliResult second = runCli({"monitor", "--passes", "1"}, isolatedIn(dir.path()));
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(second.err, "corvane-cli: another monitor is running on " + (dir / "settings.db").string() + "\n");
    EXPECT_EQ(second.out, "");

    first.signal(SIGTERM);
    EXPECT_EQ(first.finish().status, 0);
    // Its lock went with it.
    EXPECT_EQ(runCli({"monitor", "--passes", "1", "--msec", "0"}, isolatedIn(dir.path())).status, 0);
}

} // namespace

namespace {

TEST(CliAlert, TestMailGoesOutAsTheDialogsTestButtonSendsIt) {
    TempDir dir;
    SmtpSink sink("monitor@corvane.test", "pw-123");
    ASSERT_TRUE(sink.running());
    cli({"hosts", "add", "127.0.0.1"}, dir.path());
    cli({"alert", "127.0.0.1", "set", "2", "--threshold", "1", "--smtp-host", "127.0.0.1", "--smtp-port",
         std::to_string(sink.port()), "--user", "monitor@corvane.test", "--subject", "just a test", "--message",
         "hello", "--password-file", "-"},
        dir.path(), "pw-123\n");
    const CliResult r = runCli({"alert", "127.0.0.1", "test", "2"}, isolatedIn(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("Reply:.* Code:250\n"))) << r.out;
    const std::string mail = sink.mail(1, std::chrono::seconds(10));
    // The subject as typed: no date, time or host before it.
    EXPECT_NE(mail.find("auth monitor@corvane.test\nsubject just a test\n\nhello"), std::string::npos) << mail;

    const CliResult off = runCli({"alert", "127.0.0.1", "test", "1"}, isolatedIn(dir.path()));
    EXPECT_EQ(off.status, 1);
    EXPECT_EQ(off.err, "corvane-cli: alert 1 of 127.0.0.1 is off\n");
}

} // namespace

namespace {

// The monitor reads the stored list at every pass: a host added and one
// disabled from another terminal count from the next pass on.
TEST(CliMonitor, ChangesToTheStoreCountFromTheNextPass) {
    TempDir dir;
    cli({"hosts", "add", "127.0.0.1"}, dir.path());
    RunningCli monitor({"monitor", "--msec", "100"}, isolatedIn(dir.path()));
    auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 600; ++i) {
            if (monitor.outSoFar().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(waitFor("127.0.0.1"));
    cli({"hosts", "add", "127.0.0.5"}, dir.path());
    cli({"hosts", "disable", "127.0.0.1"}, dir.path());
    ASSERT_TRUE(waitFor(" 127.0.0.5 "));
    // From the end of the first line of the new host on: two more lines.
    std::string out = monitor.outSoFar();
    for (int i = 0; i < 600 && out.find('\n', out.find(" 127.0.0.5 ")) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out = monitor.outSoFar();
    }
    const std::size_t seen = out.find('\n', out.find(" 127.0.0.5 ")) + 1;
    for (int i = 0; i < 600 && splitLines(monitor.outSoFar().substr(seen)).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    monitor.signal(SIGINT);
    const CliResult r = monitor.finish();
    EXPECT_EQ(r.status, 0);
    const auto later = splitLines(r.out.substr(seen));
    ASSERT_GE(later.size(), 2u) << r.out;
    for (const std::string& line : later) EXPECT_NE(line.find(" 127.0.0.5 "), std::string::npos) << line;
}

} // namespace

namespace {

// An alert mail the server refuses is told as its "@" line, on standard
// error and in ping.log. The mail goes out beside the checks, so its line
// may come before or after the check's own line.
TEST(CliMonitor, RefusedAlertMailIsToldAsItsAtLine) {
    TempDir dir;
    SmtpSink sink("monitor@corvane.test", "pw-123");
    ASSERT_TRUE(sink.running());
    const std::string closed = std::to_string(closedPort());
    cli({"hosts", "add", "127.0.0.3", "--mode", "port:" + closed}, dir.path());
    cli({"alert", "127.0.0.3", "set", "1", "--threshold", "1", "--smtp-host", "127.0.0.1", "--smtp-port",
         std::to_string(sink.port()), "--user", "monitor@corvane.test", "--to", "nobody@refused.test", "--subject",
         "down", "--message", "m", "--password-file", "-"},
        dir.path(), "pw-123\n");
    const CliResult r = runCli({"monitor", "--passes", "1", "--msec", "0"}, isolatedIn(dir.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto log = fileLines(dir / "ping.log");
    ASSERT_EQ(log.size(), 2u);
    const bool atFirst = !log[0].empty() && log[0][0] == '@';
    const std::string& at = log[atFirst ? 0 : 1];
    const std::string& check = log[atFirst ? 1 : 0];
    EXPECT_TRUE(std::regex_match(at, std::regex("@\\S+ \\S+ Email:5\\.1\\.1 Mailbox unavailable 127\\.0\\.0\\.3")))
        << at;
    EXPECT_TRUE(std::regex_match(check, std::regex("\\*\\S+ \\S+ 127\\.0\\.0\\.3 \\(S:" + closed + " port close\\)")))
        << check;
    EXPECT_EQ(splitLines(r.err), std::vector<std::string>{at});
    EXPECT_EQ(splitLines(r.out), std::vector<std::string>{check});
    EXPECT_EQ(sink.count(), 0);
}

// A settings store the monitor cannot read is an error, as it is for
// `hosts list`, not an empty run that ends well.
TEST(CliMonitor, AStoreItCannotReadEndsWithAnError) {
    TempDir dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE keys (something_else TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"monitor", "--passes", "1"},
                                                 std::vector<std::string>{"hosts", "list"}}) {
        const CliResult r = runCli(args, isolatedIn(dir.path()));
        EXPECT_EQ(r.status, 1) << args[0] << r.out;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_NE(r.err.find("no such column"), std::string::npos) << args[0] << ": " << r.err;
    }
}

// A small file system of its own at `folder`, in a mount namespace of this
// test's own, so nothing outlives the test.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder) {
        std::filesystem::create_directory(folder);
        mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    bool mounted() const { return mounted_; }
    // Writes a file until no block is left.
    static void fill(const std::filesystem::path& file) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) return;
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }

private:
    bool mounted_ = false;
};

// Checks that never reach the history (the disk filled before the last
// batch) are told on standard error, and the exit status says so.
TEST(CliMonitor, ChecksTheHistoryCouldNotKeepAreToldAndFailTheRun) {
    TempDir dir;
    // The history lives on the small disk (SQLite follows the link and
    // keeps its side files beside the target); the store and ping.log do not.
    SmallDisk disk(dir / "small");
    if (!disk.mounted()) GTEST_SKIP() << "no mount namespace (needs root)";
    std::filesystem::create_symlink(dir / "small" / "history.db", dir / "history.db");
    Listener open("127.0.0.2");
    cli({"hosts", "add", "127.0.0.2", "--mode", "port:" + std::to_string(open.port())}, dir.path());
    // A first run makes the history file while there is room.
    const CliResult first = runCli({"monitor", "--passes", "1", "--msec", "0"}, isolatedIn(dir.path()));
    ASSERT_EQ(first.status, 0) << first.err;
    SmallDisk::fill(dir / "small" / "filler");

    const CliResult r = runCli({"monitor", "--passes", "2", "--msec", "0"}, isolatedIn(dir.path()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(splitLines(r.out).size(), 2u) << "the checks themselves went on: " << r.out;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("corvane-cli: 2 checks were not recorded in the check history "
                                                    "\\([^)]+\\)\n$")))
        << r.err;
    // What was written before stays readable.
    std::filesystem::remove(dir / "small" / "filler");
    const CliResult history = runCli({"history", "127.0.0.2"}, isolatedIn(dir.path()));
    EXPECT_EQ(history.status, 0) << history.err;
    EXPECT_EQ(splitLines(history.out).size(), 2u) << "the header and the first run's check: " << history.out;
}

// ping.log on a full disk: every check is still made, printed and
// recorded, and the lines the log could not take are told and fail the run.
TEST(CliMonitor, LinesPingLogCannotTakeAreToldAndTheChecksGoOn) {
    TempDir dir;
    const auto run = dir / "run"; // the working folder, with ping.log, on the small disk
    SmallDisk disk(run);
    if (!disk.mounted()) GTEST_SKIP() << "no mount namespace (needs root)";
    for (const char* file : {"settings.db", "history.db"}) std::filesystem::create_symlink(dir / file, run / file);
    Listener open("127.0.0.2");
    cli({"hosts", "add", "127.0.0.2", "--mode", "port:" + std::to_string(open.port())}, run);
    cli({"hosts", "add", "127.0.0.3", "--mode", "port:" + std::to_string(closedPort())}, run);
    SmallDisk::fill(run / "filler");

    const CliResult r = runCli({"monitor", "--passes", "2", "--msec", "0"}, isolatedIn(run));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(splitLines(r.out).size(), 4u) << "every check of both passes: " << r.out;
    EXPECT_EQ(splitLines(r.err),
              (std::vector<std::string>{"corvane-cli: ping.log could not be written (No space left on device); the "
                                        "monitor goes on",
                                        "corvane-cli: 4 lines were not written to ping.log (No space left on device)"}));
    const CliResult history = runCli({"history", "127.0.0.3"}, isolatedIn(run));
    EXPECT_EQ(splitLines(history.out).size(), 3u) << "the header and both checks: " << history.out;
}

} // namespace
