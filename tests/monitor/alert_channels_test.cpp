// The alert channels beside the mail, each against a real receiver: a real
// HTTP and HTTPS server (Python's http.server; the HTTPS one with a CA of
// the test's own, trusted through SSL_CERT_FILE), a real program recording
// its environment, and the desktop notification service on a real session
// bus (the DesktopNotice tests, registered to run under dbus-run-session).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>

#include "loopback.h"
#include "monitor/alert_channels.h"
#include "monitor/alert_command.h"
#include "monitor/desktop_notice.h"
#include "monitor/host_alerting.h"
#include "monitor/webhook_sender.h"
#include "monitor_rig.h"
#include "support/python_fixture.h"
#include "support/test_ca.h"
#include "webhook_sink.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// 10:00:00 UTC on the 13th of December 2026.
SystemTime fixedTime() { return std::chrono::system_clock::from_time_t(1797156000); }

AlertNotice downNotice(const std::string& host = "web01") {
    return {host, AlertNotice::State::Down, "port S:443 closed", fixedTime(), 1};
}

// An environment variable for the test's own process, restored afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

std::string bodyOf(const std::string& request) { return request.substr(request.find("\n\n") + 2); }

// Each body format over plain HTTP and over HTTPS, as the receiver got it.
TEST(Webhook, EachFormatArrivesOverHttpAndHttps) {
    TestCa ca;
    if (!ca.ready()) GTEST_SKIP() << "openssl did not run";
    const ServerCertificate cert = ca.issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    const ScopedEnv trust("SSL_CERT_FILE", ca.certificate().string());
    struct Case {
        WebhookFormat format;
        std::string contentType, body, header;
    };
    const Case cases[] = {
        {WebhookFormat::Json, "application/json",
         "{\"source\":\"corvane\",\"host\":\"web01\",\"state\":\"down\",\"reason\":\"port S:443 closed\","
         "\"time\":\"2026-12-13T10:00:00Z\"}",
         ""},
        {WebhookFormat::Ntfy, "text/plain; charset=utf-8", "web01 is down: port S:443 closed", "Priority: urgent"},
        {WebhookFormat::Slack, "application/json",
         "{\"text\":\"web01 is down: port S:443 closed (2026-12-13T10:00:00Z)\"}", ""},
    };
    for (const bool tls : {false, true}) {
        WebhookSink sink(tls ? std::vector<std::pair<std::string, std::string>>{{"FIXTURE_CERT", cert.chain.string()},
                                                                                {"FIXTURE_KEY", cert.key.string()}}
                             : std::vector<std::pair<std::string, std::string>>{});
        ASSERT_TRUE(sink.running());
        const std::string url = std::string(tls ? "https" : "http") + "://localhost:" +
                                std::to_string(sink.port()) + "/hooks/corvane";
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tls ? "https " : "http ") + webhookFormatName(c.format));
            const ChannelResult r = postWebhook(url, c.format, downNotice(), {});
            EXPECT_EQ(r.kind, ChannelResult::Delivered) << r.reason;
            const std::string got = sink.request(++n, 20s);
            EXPECT_EQ(got.substr(0, got.find('\n')), "/hooks/corvane");
            EXPECT_NE(got.find("Content-Type: " + c.contentType + "\n"), std::string::npos) << got;
            if (!c.header.empty()) {
                EXPECT_NE(got.find(c.header + "\n"), std::string::npos) << got;
            }
            EXPECT_EQ(bodyOf(got), c.body);
        }
    }
}

// Certificates are verified: a CA nobody trusts is refused, with the reason.
TEST(Webhook, UntrustedCertificateIsRefused) {
    TestCa ca;
    if (!ca.ready()) GTEST_SKIP() << "openssl did not run";
    const ServerCertificate cert = ca.issue("localhost", {"DNS:localhost"});
    TempDir empty;
    std::ofstream(empty / "none.pem").close();
    const ScopedEnv trust("SSL_CERT_FILE", (empty / "none.pem").string());
    WebhookSink sink(std::vector<std::pair<std::string, std::string>>{{"FIXTURE_CERT", cert.chain.string()},
                                                                      {"FIXTURE_KEY", cert.key.string()}});
    ASSERT_TRUE(sink.running());
    const ChannelResult r =
        postWebhook("https://localhost:" + std::to_string(sink.port()) + "/", WebhookFormat::Json, downNotice(), {});
    EXPECT_EQ(r.kind, ChannelResult::Failed);
    EXPECT_NE(r.reason.find("certificate"), std::string::npos) << r.reason;
    EXPECT_EQ(sink.count(), 0);
}

// One retry: a first answer of 500 is followed by a second attempt that
// delivers. A server that never answers fails after two deadlines.
TEST(Webhook, OneRetryAndADeadlinePerAttempt) {
    WebhookSink flaky(std::vector<std::pair<std::string, std::string>>{{"FIXTURE_FAIL_FIRST", "1"}});
    ASSERT_TRUE(flaky.running());
    const std::string url = "http://127.0.0.1:" + std::to_string(flaky.port()) + "/";
    EXPECT_EQ(postWebhook(url, WebhookFormat::Json, downNotice(), {}).kind, ChannelResult::Delivered);
    EXPECT_EQ(flaky.count(), 1);

    Listener silent; // takes the connection, never answers
    const auto start = std::chrono::steady_clock::now();
    const ChannelResult r = postWebhook("http://127.0.0.1:" + std::to_string(silent.port()) + "/",
                                        WebhookFormat::Json, downNotice(), {}, 300ms);
    EXPECT_EQ(r.kind, ChannelResult::Failed);
    EXPECT_NE(r.reason.find("tried twice"), std::string::npos) << r.reason;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

// A real program, started without a shell: its environment holds the
// notice, and its arguments arrive word for word ("$(...)" stays text).
TEST(AlertCommand, ProgramGetsTheNoticeInItsEnvironmentAndItsArgumentsAsGiven) {
    TempDir dir;
    const auto script = dir / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nenv > \"$1\"\nprintf '%s' \"$2\" > \"$1.arg\"\n";
    ::chmod(script.c_str(), 0700);
    const auto out = dir / "env.txt";
    AlertNotice up{"db 2", AlertNotice::State::Up, "answers again", fixedTime(), 1};
    const ChannelResult r = runAlertCommand({script.string(), out.string(), "a b $(touch x) ;"}, up, {});
    ASSERT_EQ(r.kind, ChannelResult::Delivered) << r.reason;
    std::ifstream in(out);
    std::vector<std::string> vars;
    for (std::string line; std::getline(in, line);)
        for (const char* name : {"CORVANE_HOST=", "CORVANE_STATE=", "CORVANE_REASON=", "CORVANE_TIME="})
            if (line.rfind(name, 0) == 0) vars.push_back(line);
    std::sort(vars.begin(), vars.end());
    EXPECT_EQ(vars, (std::vector<std::string>{"CORVANE_HOST=db 2", "CORVANE_REASON=answers again",
                                              "CORVANE_STATE=up", "CORVANE_TIME=2026-12-13T10:00:00Z"}));
    std::ifstream arg(out.string() + ".arg");
    std::string text((std::istreambuf_iterator<char>(arg)), {});
    EXPECT_EQ(text, "a b $(touch x) ;");
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(AlertCommand, FailureAndTimeLimitAreReported) {
    struct Case {
        std::vector<std::string> argv;
        std::string reason;
    };
    const Case cases[] = {
        {{"/bin/false"}, "/bin/false ended with status 1"},
        {{"/nonexistent/program"}, "cannot start /nonexistent/program: No such file or directory"},
        {{"/bin/sleep", "30"}, "/bin/sleep did not end within 300 ms and was ended"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const ChannelResult r = runAlertCommand(c.argv, downNotice(), {}, 300ms);
        EXPECT_EQ(r.kind, ChannelResult::Failed);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }
}

// Through the monitor's alerting: one down notice reaches the webhook and
// the program; a channel that fails leaves its "@" line and "Time out" line.
TEST(AlertChannels, DownNoticeGoesThroughEveryChannelAndAFailureLeavesItsTrace) {
    Rig rig;
    WebhookSink sink;
    ASSERT_TRUE(sink.running());
    TempDir dir;
    const auto script = dir / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nenv > \"$1\"\n";
    ::chmod(script.c_str(), 0700);
    rig.alertKey("h", {{"Failure_1", "1"}, {"Failure_2", "1"}});
    HostChannels c;
    c.webhook = "http://127.0.0.1:" + std::to_string(sink.port()) + "/";
    c.webhookFormat = WebhookFormat::Slack;
    c.command = {script.string(), (dir / "env.txt").string()};
    saveChannels(rig.settings, "h", c);
    HostAlerting alerting(rig.services());
    alerting.markHostStatus(rig.gate.current(), {}, "h", false, "ping timeout");
    ASSERT_TRUE(alerting.waitDelivered(60s));
    EXPECT_NE(bodyOf(sink.request(1, 20s)).find("h is down: ping timeout"), std::string::npos);
    std::ifstream env(dir / "env.txt");
    std::string all((std::istreambuf_iterator<char>(env)), {});
    EXPECT_NE(all.find("CORVANE_STATE=down\n"), std::string::npos) << all;
    EXPECT_TRUE(rig.sink.timeOut.empty());

    c.command = {"/bin/false"};
    saveChannels(rig.settings, "h", c);
    alerting.markHostStatus(rig.gate.current(), {}, "h", false, "ping timeout");
    ASSERT_TRUE(alerting.waitDelivered(60s));
    ASSERT_EQ(rig.sink.timeOut.size(), 1u);
    EXPECT_EQ(unstamped(rig.sink.timeOut.front()), "D T Command:/bin/false ended with status 1 h");
    EXPECT_EQ(rig.log().back(), "@" + rig.sink.timeOut.front());
    EXPECT_EQ(sink.count(), 2);
}

// The desktop notification on a real session bus, with a stand-in for the
// notification service that records what it is sent. Runs under
// dbus-run-session (its own ctest entry); skipped without a session bus.
TEST(DesktopNotice, DownIsCriticalAndUpIsNormal) {
    if (!std::getenv("CORVANE_TEST_SESSION_BUS")) GTEST_SKIP() << "runs under dbus-run-session";
    PythonFixture service(std::filesystem::path(MONITOR_TEST_DIR) / "notification_sink.py", {});
    ASSERT_TRUE(service.running()) << "python3-dbus and python3-gi are needed";
    const DesktopNoticeResult down = showDesktopNotice(downNotice(), {});
    EXPECT_EQ(down.result.kind, ChannelResult::Delivered) << down.result.reason;
    AlertNotice up{"web01", AlertNotice::State::Up, "answers again", fixedTime(), 1};
    EXPECT_EQ(showDesktopNotice(up, {}).result.kind, ChannelResult::Delivered);
    const std::string first = recorded(service, 1, 20s), second = recorded(service, 2, 20s);
    EXPECT_EQ(first.substr(0, first.find('\n', first.find('\n') + 1)), "Corvane\nweb01 is down");
    EXPECT_NE(first.find("port S:443 closed ("), std::string::npos) << first;
    EXPECT_NE(first.find("\nurgency 2\n"), std::string::npos) << first;
    EXPECT_NE(second.find("web01 is up again\nanswers again ("), std::string::npos) << second;
    EXPECT_NE(second.find("\nurgency 1\n"), std::string::npos) << second;
}

// Without a session bus (the monitor as a service) the notice says so, and
// the monitor's alerting warns once, not at every notice.
TEST(DesktopNotice, NoSessionBusIsToldOnce) {
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
    const DesktopNoticeResult r = showDesktopNotice(downNotice(), {});
    EXPECT_TRUE(r.noSessionBus);
    EXPECT_EQ(r.result.kind, ChannelResult::Failed);

    Rig rig;
    rig.alertKey("h", {{"Failure_1", "1"}});
    HostChannels c;
    c.notify = true;
    saveChannels(rig.settings, "h", c);
    HostAlerting alerting(rig.services());
    for (int i = 0; i < 3; ++i) {
        alerting.markHostStatus(rig.gate.current(), {}, "h", false, "ping timeout");
        ASSERT_TRUE(alerting.waitDelivered(60s));
    }
    ASSERT_EQ(rig.sink.timeOut.size(), 1u);
    EXPECT_NE(rig.sink.timeOut.front().find(" Notify:no desktop session bus"), std::string::npos)
        << rig.sink.timeOut.front();
}

} // namespace
