// Alert mail end to end: the pass runner, the SMTP client and a real SMTP
// server from Debian's packages on loopback.
#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>

#include "loopback.h"
#include "monitor/monitor_control.h"
#include "monitor/monitor_pass_runner.h"
#include "monitor/smtp_alert_mailer.h"
#include "monitor_rig.h"
#include "platform/password_vault.h"
#include "smtp_sink.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

const std::string kUser = "watch@corvane.test";
const std::string kPassword = "s3cret pass";

class AlertMailTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("CORVANE_NO_SECRET_SERVICE", "1", 1); }

    Rig rig;
    SmtpAlertMailer smtp;
    std::string host = "127.0.0.9";

    MonitorServices services() {
        MonitorServices s = rig.services();
        return MonitorServices{s.options, s.tree, s.sink, s.gate, s.clock, s.tone, s.log,
                               s.settings, &smtp, vaultPasswords(rig.settings), s.timing};
    }
    // Configuration n of the host's alert key.
    std::vector<std::pair<std::string, std::string>> config(int n, int port, const std::string& user,
                                                            const std::string& sendTo) {
        const std::string s = "_" + std::to_string(n);
        const std::string ref = PasswordVault(rig.settings).save(host, n, kPassword);
        return {{"Failure" + s, "2"}, {"SmtpHost" + s, "127.0.0.1"}, {"SmtpPort" + s, std::to_string(port)},
                {"UserID" + s, user}, {"SendTo" + s, sendTo}, {"Password" + s, ref},
                {"Subject" + s, "down"}, {"Message" + s, host + " does not answer"}};
    }
    void failingHost() { rig.tree.add(host, "S:" + std::to_string(closedPort(host))); }
};

// The monitor with a mail server that cannot be reached: the alert is not
// lost quietly but reported with its reason, and configuration 2 delivers.
TEST_F(AlertMailTest, UnreachableFirstServerIsReportedAndTheSecondDelivers) {
    SmtpSink server(kUser, kPassword);
    if (!server.running()) GTEST_SKIP() << "aiosmtpd not available";
    failingHost();
    const int refused = closedPort();
    auto values = config(1, refused, kUser, "first@corvane.test");
    auto second = config(2, server.port(), kUser, "ops@corvane.test");
    values.insert(values.end(), second.begin(), second.end());
    rig.alertKey(host, values);

    const MonitorServices s = services();
    HostAlerting alerting(s);
    MonitorPassRunner pass(s, alerting, rig.gate.current());
    pass.runPass({});
    ASSERT_TRUE(alerting.waitDelivered(60s));
    EXPECT_EQ(server.count(), 0);
    pass.runPass({});
    ASSERT_TRUE(alerting.waitDelivered(60s));

    const std::string mail = server.mail(1, 20s);
    const std::string text = unstamped(mail);
    EXPECT_EQ(text.substr(0, text.find("\n\n") + 2),
              "from " + kUser + "\nto ops@corvane.test\nauth " + kUser + "\nsubject D T (127.0.0.9) down\n\n");
    EXPECT_EQ(mail.substr(mail.find("\n\n") + 2, 27), "127.0.0.9 does not answer\r\n");
    EXPECT_EQ(server.count(), 1);
    const std::string reported = "D T Email:Cannot connect to 127.0.0.1 port " + std::to_string(refused) +
                                 ": Connection refused. " + host;
    // Each pass's check reports its port failure after the alert's line.
    std::vector<std::string> mailLines, logLines;
    for (const std::string& line : rig.sink.timeOut)
        if (line.find("Email:") != std::string::npos) mailLines.push_back(unstamped(line));
    for (const std::string& line : rig.log())
        if (line[0] != '*') logLines.push_back(unstamped(line));
    EXPECT_EQ(mailLines, std::vector<std::string>{reported});
    EXPECT_EQ(logLines, std::vector<std::string>{"@" + reported});
    EXPECT_EQ(alerting.tally().count(host), 0);
}

// A recovery mail through a real server once the host answers again, and
// a security choice nobody knows is reported rather than sent in the clear.
TEST_F(AlertMailTest, RecoveryMailArrivesAndAnUnknownSecurityChoiceIsReported) {
    SmtpSink server(kUser, kPassword);
    if (!server.running()) GTEST_SKIP() << "aiosmtpd not available";
    auto values = config(1, server.port(), kUser, "ops@corvane.test");
    values.push_back({"RecoveryMail", "1"});
    rig.alertKey(host, values);
    HostAlerting alerting(services());
    alerting.markHostStatus(rig.gate.current(), {}, host, false);
    alerting.markHostStatus(rig.gate.current(), {}, host, false);
    ASSERT_TRUE(alerting.waitDelivered(60s));
    alerting.markHostStatus(rig.gate.current(), {}, host, true);
    const std::string recovery = unstamped(server.mail(2, 20s));
    EXPECT_EQ(recovery.substr(0, recovery.find("\n\n") + 2),
              "from " + kUser + "\nto ops@corvane.test\nauth " + kUser + "\nsubject D T (127.0.0.9) answers again: down\n\n");
    EXPECT_EQ(recovery.substr(recovery.find("\n\n") + 2, 26), "127.0.0.9 answers again.\r\n");

    rig.settings.writeValue(hostAlertKey(host), "Security_1", "ssl");
    alerting.markHostStatus(rig.gate.current(), {}, host, false);
    alerting.markHostStatus(rig.gate.current(), {}, host, false);
    ASSERT_TRUE(alerting.waitDelivered(60s));
    ASSERT_FALSE(rig.sink.timeOut.empty());
    EXPECT_EQ(unstamped(rig.sink.timeOut.front()), "D T Email:Unknown security choice \"ssl\". " + host);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.count(), 2);
}

TEST_F(AlertMailTest, MailThatCannotBeSentIsReportedAndStopsTheAlert) {
    SmtpSink server(kUser, kPassword);
    if (!server.running()) GTEST_SKIP() << "aiosmtpd not available";
    struct Case { std::string user, sendTo; };
    for (const Case& c : std::vector<Case>{{"watch", "ops@corvane.test"}, {kUser, ""}}) {
        rig.settings.deleteKey(hostAlertKey(host));
        auto values = config(1, server.port(), c.user, c.sendTo);
        auto second = config(2, server.port(), kUser, "ops@corvane.test");
        values.insert(values.end(), second.begin(), second.end());
        rig.alertKey(host, values);
        rig.sink.timeOut.clear();
        HostAlerting alerting(services());
        alerting.markHostStatus(rig.gate.current(), {}, host, false);
        alerting.markHostStatus(rig.gate.current(), {}, host, false);
        ASSERT_TRUE(alerting.waitDelivered(60s));
        ASSERT_EQ(rig.sink.timeOut.size(), 1u) << c.user << " / " << c.sendTo;
        const std::string line = unstamped(rig.sink.timeOut.front());
        EXPECT_EQ(line.substr(0, 10), "D T Email:") << line;
        EXPECT_EQ(line.substr(line.size() - host.size() - 1), " " + host) << line;
        EXPECT_EQ(rig.log().back(), "@" + rig.sink.timeOut.front());
        EXPECT_EQ(alerting.tally().count(host), 0);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.count(), 0) << "configuration 2 is not tried after an error";
}

// The server refuses a step of the transaction (no exception from the
// client, only Failed set): the alert did not go out through
// configuration 1, so that is reported with the server's reply, and
// configuration 2, the second relay, is tried and delivers.
TEST_F(AlertMailTest, StepRefusedByTheServerIsReportedAndTheSecondConfigurationDelivers) {
    SmtpSink server(kUser, kPassword);
    if (!server.running()) GTEST_SKIP() << "aiosmtpd not available";
    struct Case { std::string password, sendTo, reply; };
    const std::vector<Case> cases{
        {kPassword, "nobody@refused.test", "5.1.1 Mailbox unavailable"}, // RCPT TO refused
        {"wrong", "ops@corvane.test", "5.7.0 Authentication required"},  // MAIL FROM refused
    };
    for (const Case& c : cases) {
        rig.settings.deleteKey(hostAlertKey(host));
        auto values = config(1, server.port(), kUser, c.sendTo);
        for (auto& [name, value] : values)
            if (name == "Password_1") value = PasswordVault(rig.settings).save(host, 1, c.password);
        auto second = config(2, server.port(), kUser, "ops@corvane.test");
        values.insert(values.end(), second.begin(), second.end());
        rig.alertKey(host, values);
        rig.sink.timeOut.clear();
        HostAlerting alerting(services());
        alerting.markHostStatus(rig.gate.current(), {}, host, false);
        alerting.markHostStatus(rig.gate.current(), {}, host, false);
        ASSERT_TRUE(alerting.waitDelivered(60s));
        ASSERT_EQ(rig.sink.timeOut.size(), 1u) << c.sendTo;
        EXPECT_EQ(unstamped(rig.sink.timeOut.front()), "D T Email:" + c.reply + " " + host);
        EXPECT_EQ(rig.log().back(), "@" + rig.sink.timeOut.front());
        EXPECT_EQ(alerting.tally().count(host), 0);
    }
    const std::string second = server.mail(2, 20s);
    EXPECT_NE(second.find("\nto ops@corvane.test\n"), std::string::npos) << second;
    EXPECT_EQ(server.count(), 2) << "configuration 2 delivered after each refusal";
}

TEST_F(AlertMailTest, StopAllClosesTheSessionInFlight) {
    Listener silent; // takes the connection, never greets
    failingHost();
    auto values = config(1, silent.port(), kUser, "ops@corvane.test");
    values[0].second = "1";
    rig.alertKey(host, values);
    const MonitorServices s = services();
    MonitorControl control(s);
    control.startPingAll();
    pollfd p{silent.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the alert never connected";
    std::this_thread::sleep_for(100ms); // waiting for the greeting now
    const auto start = std::chrono::steady_clock::now();
    control.stopAll();
    int peer = ::accept(silent.fd(), nullptr, nullptr);
    ASSERT_GE(peer, 0);
    pollfd q{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&q, 1, 5000), 1);
    char c;
    EXPECT_EQ(::recv(peer, &c, 1, 0), 0) << "the client closed the session";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "well under the 60 s reply time-out";
    ::close(peer);
    std::this_thread::sleep_for(100ms);
    for (const std::string& line : rig.sink.timeOut) EXPECT_EQ(line.find("Email:"), std::string::npos) << line;
    for (const std::string& line : rig.log()) EXPECT_NE(line[0], '@') << line;
}

// An address a server would refuse is found before the session opens:
// no connection, so no login and no password, reaches the server.
TEST(SendAlertMail, RefusedAddressNeverReachesTheServer) {
    Listener server; // would take any connection
    struct Case { std::string userId, sendTo, reason; };
    const Case cases[] = {
        {kUser, "x>y@d.test", "Send To: the address holds \">\", which no plain address has. Nothing was sent."},
        {kUser, "a@d.test,,b@d.test", "Send To: the address is empty. Nothing was sent."},
        {"watch@", "ops@corvane.test", "UserID: the address has no domain after its \"@\". Nothing was sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sendTo);
        AlertMail mail;
        mail.smtpHost = "127.0.0.1";
        mail.smtpPort = std::to_string(server.port());
        mail.userId = c.userId;
        mail.password = kPassword;
        mail.sendTo = c.sendTo;
        mail.subject = "down";
        mail.message = "one line";
        const AlertMailResult r = sendAlertMail(mail, {});
        EXPECT_EQ(r.kind, AlertMailResult::Error);
        EXPECT_EQ(r.replyText, c.reason);
    }
    pollfd p{server.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 200), 0) << "a connection reached the server";
}

// The one mail function every front end uses: each way a session ends
// comes back with what the front ends show, without an exception.
TEST(SendAlertMail, EachOutcomeSaysWhy) {
    SmtpSink server(kUser, kPassword);
    if (!server.running()) GTEST_SKIP() << "aiosmtpd not available";
    const int closed = closedPort();
    struct Case {
        const char* name;
        int port;
        std::string sendTo, security;
        AlertMailResult::Kind kind;
        std::string code, text;
        bool inWords;
    };
    const Case cases[] = {
        {"sent", server.port(), "ops@corvane.test", "", AlertMailResult::Sent, "250", "", false},
        {"refused recipient", server.port(), "x@refused.test", "none", AlertMailResult::Refused, "550",
         "5.1.1 Mailbox unavailable", false},
        {"unreachable", closed, "ops@corvane.test", "", AlertMailResult::NotConnected, "",
         "Cannot connect to 127.0.0.1 port " + std::to_string(closed) + ": Connection refused.", true},
        {"unknown security", server.port(), "ops@corvane.test", "ssl", AlertMailResult::Error, "",
         "Unknown security choice \"ssl\".", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertMail mail;
        mail.smtpHost = "127.0.0.1";
        mail.smtpPort = std::to_string(c.port);
        mail.userId = kUser;
        mail.password = kPassword;
        mail.sendTo = c.sendTo;
        mail.subject = "down";
        mail.message = "one line";
        mail.security = c.security;
        const AlertMailResult r = sendAlertMail(mail, {});
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.serverCode, c.code);
        if (c.kind != AlertMailResult::Sent) {
            EXPECT_EQ(r.replyText, c.text);
        }
        EXPECT_EQ(r.reasonInWords, c.inWords);
        EXPECT_EQ(r.quitFailure, "");
    }
    EXPECT_EQ(server.count(), 1);
}

} // namespace
