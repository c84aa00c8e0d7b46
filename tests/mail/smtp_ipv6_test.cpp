// Mail to a real SMTP server (Debian's aiosmtpd) listening on ::1: given by
// IPv6 literal, and by a name whose first address cannot be reached and
// whose second one can (tried in order within the session's one time-out),
// in a network namespace of the test's own with its own /etc/hosts.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "mail/smtp_client.h"
#include "probes/name_lookup.h"
#include "real_smtp_server.h"
#include "support/netns.h"
#include "support/unanswered_link.h"

namespace corvane {
namespace {

using test::ReceivedMail;
using test::RealSmtpServer;
using namespace std::chrono_literals;

const std::string kUser = "ops@example.org";
const std::string kPassword = "v6 pass";

// One mail to the server at `host`; "sent" and the envelope's recipient,
// or why not.
std::string sendTo(RealSmtpServer& server, const std::string& host) {
    SmtpClient smtp;
    smtp.Host = host;
    smtp.Port = std::to_string(server.port());
    smtp.UserName = kUser;
    smtp.PassWord = kPassword;
    smtp.TimeOut = 10000;
    smtp.Connect();
    if (smtp.Failed()) return "failed: " + smtp.ErrorText() + smtp.ReplyText();
    MailMessage m;
    m.UserName = kUser;
    m.From = kUser;
    m.SendTo = "admin@example.org";
    m.Subject = "over IPv6";
    m.Text = {"sent to " + host};
    smtp.SendMessage(m);
    smtp.Quit();
    if (smtp.Failed()) return "failed: " + smtp.ReplyText();
    return "sent";
}

} // namespace

TEST(MailSmtpIPv6, ServerByIPv6LiteralTakesTheMail) {
    RealSmtpServer server(kUser, kPassword, {{"FIXTURE_ADDRESS", "::1"}});
    ASSERT_TRUE(server.running()) << "aiosmtpd did not start on ::1";
    int n = 0;
    for (const char* host : {"::1", "[::1]", "0:0:0:0:0:0:0:1"}) {
        EXPECT_EQ(sendTo(server, host), "sent") << host;
        ReceivedMail got;
        ASSERT_TRUE(server.mail(++n, got, 20s)) << host;
        EXPECT_EQ(got.text, std::string("sent to ") + host + "\r\n\r\n");
    }
}

// The name's IPv4 address (taken first, as -4 asks) sits on a link where
// nothing answers; the connect fails there and goes on to its ::1 within
// the same time-out. A name whose every address fails says so.
TEST(MailSmtpIPv6, NameTriesItsAddressesInOrderWithinTheOneTimeOut) {
    auto result = test::inNetworkNamespace([] {
        if (!test::addUnansweredLink(300)) return std::string("no link");
        if (!test::useHostsFile(std::string(test::kUnansweredAddress) + " mail.corvane.test\n" +
                                "::1 mail.corvane.test\n" + test::kUnansweredAddress + " dead.corvane.test\n"))
            return std::string("no hosts file");
        setPreferredFamily(FamilyPreference::IPv4);
        RealSmtpServer server(kUser, kPassword, {{"FIXTURE_ADDRESS", "::1"}});
        if (!server.running()) return std::string("no server");
        const auto start = std::chrono::steady_clock::now();
        std::string out = sendTo(server, "mail.corvane.test");
        const auto took = std::chrono::steady_clock::now() - start;
        ReceivedMail got;
        out += std::string("|") + (server.mail(1, got, 20s) ? got.text : "none") + "|" +
               (took < 10s ? "within" : "late") + "|" +
               // Neighbour discovery gives the dead address up after 300 ms at the earliest.
               (took >= 300ms ? "after the dead one" : "directly") + "|";
        out += sendTo(server, "dead.corvane.test");
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
    EXPECT_TRUE(std::regex_match(*result, std::regex("sent\\|sent to mail\\.corvane\\.test\r\n\r\n\\|within\\|after the dead one\\|"
                                                     "failed: Cannot connect to dead\\.corvane\\.test port \\d+: "
                                                     "No route to host\\.")))
        << *result;
}

} // namespace corvane
