// The options dialog's test mail as a coordinator job, against a real SMTP
// server (aiosmtpd) on loopback: its one result comes through the outlet,
// and a cancel closes a session with a silent server at once and leaves
// nothing of it to hand over.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "coordinator_fixture.h"
#include "mail/real_smtp_server.h"
#include "scan/service_loopback.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

const std::string kUser = "ops@example.org";
const std::string kPassword = "job pass 9";

AlertMail mailTo(unsigned short port) {
    AlertMail m;
    m.smtpHost = "127.0.0.1";
    m.smtpPort = std::to_string(port);
    m.userId = kUser;
    m.password = kPassword;
    m.sendTo = "admin@example.org";
    m.subject = "test";
    m.message = "a test mail";
    return m;
}

std::vector<AlertMailResult> results(const Fixture& f) {
    std::vector<AlertMailResult> out;
    for (const Report& r : f.shown)
        if (auto* done = std::get_if<event::TestMailDone>(&r.event)) {
            EXPECT_EQ(r.run.job, Job::TestMail);
            out.push_back(done->result);
        }
    return out;
}

} // namespace

TEST(TestMailJob, OneResultComesThroughTheOutlet) {
    RealSmtpServer server(kUser, kPassword);
    ASSERT_TRUE(server.running()) << "aiosmtpd did not start (package python3-aiosmtpd)";
    Fixture f;
    f.jobs->startTestMail(mailTo(server.port()));
    EXPECT_TRUE(results(f).empty()); // the command returns while the session runs
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return !results(f).empty();
    }));
    const auto got = results(f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, AlertMailResult::Sent) << got[0].replyText;
    EXPECT_EQ(got[0].serverCode, "250");
    EXPECT_EQ(server.count(), 1);
    std::this_thread::sleep_for(100ms);
    f.drain();
    EXPECT_EQ(results(f).size(), 1u);
}

// A server that accepts and never greets: the session would wait for its
// reply time-out. Cancel returns at once, the worker ends at once (the
// coordinator's shutdown joins it), and what the session reported is left
// out; the next mail's result is handed over as usual.
TEST(TestMailJob, CancelClosesASilentSessionAndDropsItsResult) {
    Socket silent = listenOn("127.0.0.1");
    RealSmtpServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    Fixture f;
    f.jobs->startTestMail(mailTo(portOf(silent.get())));
    std::this_thread::sleep_for(100ms); // connected, waiting for the greeting

    const auto start = std::chrono::steady_clock::now();
    f.jobs->cancelTestMail();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    std::this_thread::sleep_for(200ms); // the stopped session's report would be waiting now
    f.drain();
    EXPECT_TRUE(results(f).empty());

    f.jobs->startTestMail(mailTo(server.port()));
    ASSERT_TRUE(eventually([&] {
        f.drain();
        return !results(f).empty();
    }));
    ASSERT_EQ(results(f).size(), 1u);
    EXPECT_EQ(results(f)[0].kind, AlertMailResult::Sent);

    // A session still waiting when the front end goes: shutdown ends it at once.
    f.jobs->startTestMail(mailTo(portOf(silent.get())));
    std::this_thread::sleep_for(100ms);
    const auto closing = std::chrono::steady_clock::now();
    f.jobs->requestClose();
    f.jobs->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s);
    EXPECT_EQ(results(f).size(), 1u);
}
