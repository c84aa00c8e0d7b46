// Icons, the failure tally and alert mails after each check.
#include <gtest/gtest.h>

#include <regex>

#include "monitor/alert_choices.h"
#include "monitor/alert_settings.h"
#include "monitor/host_alerting.h"
#include "monitor/host_parents.h"
#include "monitor/stored_host_list.h"
#include "monitor/monitor_lines.h"
#include "monitor_rig.h"

using namespace corvane;
using namespace corvane::test;

namespace {

class HostAlertingTest : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<HostAlerting> alerting;
    std::stop_source stop;

    void SetUp() override { alerting = std::make_unique<HostAlerting>(rig.services()); }
    // One check's outcome, then its notices delivered (on the worker).
    void mark(const std::string& host, bool ok) {
        alerting->markHostStatus(rig.gate.current(), stop.get_token(), host, ok);
        ASSERT_TRUE(alerting->waitDelivered(std::chrono::seconds(60)));
    }
    // Both configurations on unless `second` is false.
    void configure(const std::string& host, const std::string& failure, bool second = true) {
        std::vector<std::pair<std::string, std::string>> v;
        for (int n = 1; n <= 2; ++n) {
            const std::string s = "_" + std::to_string(n);
            const bool on = n == 1 || second;
            v.insert(v.end(), {{"Failure" + s, failure}, {"SmtpHost" + s, "127.0.0.1"},
                               {"SmtpPort" + s, std::to_string(2500 + n)},
                               {"UserID" + s, on ? "watch" + std::to_string(n) + "@corvane.test" : ""},
                               {"SendTo" + s, "ops" + std::to_string(n) + "@corvane.test"},
                               {"Password" + s, "ref" + std::to_string(n)},
                               {"Subject" + s, "down " + std::to_string(n)},
                               {"Message" + s, "host is down"}});
        }
        rig.alertKey(host, v);
    }
};

TEST_F(HostAlertingTest, HostWithoutAlertKeyGetsItsIconButIsNotCounted) {
    const int a = rig.tree.add("10.0.0.9");
    mark("10.0.0.9", false);
    mark("10.0.0.9", false);
    EXPECT_EQ(rig.tree.icon(a), kIconNotAvailable);
    EXPECT_TRUE(alerting->tally().entries().empty());
    mark("10.0.0.9", true);
    EXPECT_EQ(rig.tree.icon(a), kIconAvailable);
    EXPECT_TRUE(rig.mailer.sent().empty());
}

TEST_F(HostAlertingTest, MailGoesOutAtTheThresholdAndASuccessStartsTheCountAgain) {
    configure("h", "3", /*second=*/false);
    std::vector<int> mailsAfter;
    for (bool ok : {false, false, true, false, false, false, false, false, false}) {
        mark("h", ok);
        mailsAfter.push_back(static_cast<int>(rig.mailer.sent().size()));
    }
    EXPECT_EQ(mailsAfter, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(alerting->tally().count("h"), 0);
}

TEST_F(HostAlertingTest, ThresholdComesFromFailure2ThenFailure1) {
    struct Case { std::string f1, f2; int failuresToMail; };
    for (const Case& c : std::vector<Case>{{"5", "2", 2}, {"4", "", 4}, {"", "  3", 3}, {"", "", 1}, {"0", "", 1}}) {
        Rig r;
        HostAlerting a(r.services());
        r.alertKey("h", {{"Failure_1", c.f1}, {"Failure_2", c.f2}, {"UserID_1", "w@corvane.test"},
                         {"SendTo_1", "o@corvane.test"}});
        int failures = 0;
        while (r.mailer.sent().empty() && failures < 10) {
            a.markHostStatus(r.gate.current(), {}, "h", false);
            ASSERT_TRUE(a.waitDelivered(std::chrono::seconds(60)));
            ++failures;
        }
        EXPECT_EQ(failures, c.failuresToMail) << "Failure_1 '" << c.f1 << "' Failure_2 '" << c.f2 << "'";
    }
}

TEST_F(HostAlertingTest, BothConfigurationsSendInOrderWithTheDateTimeHostPrefix) {
    configure("web01", "2");
    mark("web01", false);
    EXPECT_TRUE(rig.mailer.sent().empty());
    mark("web01", false);
    auto sent = rig.mailer.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].smtpPort, "2501");
    EXPECT_EQ(sent[1].smtpPort, "2502");
    EXPECT_EQ(sent[0].userId, "watch1@corvane.test");
    EXPECT_EQ(sent[0].sendTo, "ops1@corvane.test");
    EXPECT_EQ(sent[0].message, "host is down");
    EXPECT_EQ(sent[0].password, "pw:ref1"); // looked up from the stored reference
    EXPECT_EQ(sent[1].password, "pw:ref2");
    const Stamp now(rig.clock.now());
    EXPECT_TRUE(std::regex_match(sent[0].subject, std::regex("\\S+ \\S+ \\(web01\\) down 1"))) << sent[0].subject;
    EXPECT_EQ(sent[1].subject.substr(0, now.date.size()), now.date);
    EXPECT_NE(sent[1].subject.find(" (web01) down 2"), std::string::npos);
    EXPECT_EQ(alerting->tally().count("web01"), 0);
}

TEST_F(HostAlertingTest, AlternatingHostsKeepTheirOwnCounts) {
    configure("A", "2", false);
    configure("B", "2", false);
    mark("A", false);
    mark("B", false);
    mark("A", false); // A's second failure
    auto sent = rig.mailer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].subject.find("(A)"), std::string::npos);
    EXPECT_EQ(alerting->tally().entries(), std::vector<std::string>{"B"});
    mark("B", false);
    EXPECT_EQ(rig.mailer.sent().size(), 2u);
    EXPECT_TRUE(alerting->tally().entries().empty());
}

// A server that cannot be reached is reported with its reason, and the
// other configuration still gets its chance.
TEST_F(HostAlertingTest, UnreachableServerIsReportedAndTheNextConfigurationStillSends) {
    configure("h", "1");
    rig.mailer.answer = [](const AlertMail& m, std::stop_token) {
        return m.smtpPort == "2501"
                   ? AlertMailResult{AlertMailResult::NotConnected, "Cannot connect to 127.0.0.1 port 2501: refused."}
                   : AlertMailResult{};
    };
    rig.settings.writeValue(hostAlertKey("h"), securityValueName(2), "starttls");
    mark("h", false);
    ASSERT_EQ(rig.mailer.sent().size(), 2u);
    EXPECT_EQ(rig.mailer.sent()[0].security, "") << "never stored: the plain session";
    EXPECT_EQ(rig.mailer.sent()[1].security, "starttls");
    ASSERT_EQ(rig.sink.timeOut.size(), 1u);
    EXPECT_EQ(unstamped(rig.sink.timeOut.front()), "D T Email:Cannot connect to 127.0.0.1 port 2501: refused. h");
    EXPECT_EQ(rig.log(), std::vector<std::string>{"@" + rig.sink.timeOut.front()});
    EXPECT_EQ(alerting->tally().count("h"), 0);
}

// With "RecoveryMail" on, a host whose alert went out gets one mail per
// configuration when it answers again; without the choice, or without an
// alert that went out, nothing.
TEST_F(HostAlertingTest, RecoveryMailFollowsAnAlertThatWentOutWhenChosen) {
    configure("h", "2");
    for (int round = 0; round < 2; ++round) mark("h", false);
    ASSERT_EQ(rig.mailer.sent().size(), 2u);
    mark("h", true);
    EXPECT_EQ(rig.mailer.sent().size(), 2u) << "the choice is off unless stored";

    rig.settings.writeValue(hostAlertKey("h"), kRecoveryMailValue, "1");
    mark("h", true);
    EXPECT_EQ(rig.mailer.sent().size(), 2u) << "no alert since the last answer";
    mark("h", false);
    mark("h", false); // the alert
    mark("h", true);  // the recovery
    auto sent = rig.mailer.sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_TRUE(std::regex_match(sent[4].subject, std::regex("\\S+ \\S+ \\(h\\) answers again: down 1"))) << sent[4].subject;
    EXPECT_EQ(sent[4].message, "h answers again.");
    EXPECT_EQ(sent[4].sendTo, "ops1@corvane.test");
    EXPECT_EQ(sent[5].sendTo, "ops2@corvane.test");
    mark("h", true);
    EXPECT_EQ(rig.mailer.sent().size(), 6u) << "one recovery mail per alert";

    // An alert that did not go out is followed by no recovery mail.
    rig.mailer.answer = [](const AlertMail&, std::stop_token) {
        return AlertMailResult{AlertMailResult::NotConnected, "down too"};
    };
    mark("h", false);
    mark("h", false);
    rig.mailer.answer = nullptr;
    mark("h", true);
    EXPECT_EQ(rig.mailer.sent().size(), 8u);
}

// With "MinInterval" 10, a host failing for good mails at its first
// threshold and then no more often than every 10 minutes of the clock.
TEST_F(HostAlertingTest, MinimumIntervalSpacesTheAlertsOfAHost) {
    configure("h", "1", /*second=*/false);
    configure("other", "1", /*second=*/false);
    rig.settings.writeValue(hostAlertKey("h"), kMinIntervalValue, "10");
    // The check decides somewhere between the clock readings before and
    // after it (the clock runs 1000 times fast, so that window is not nil).
    struct Window {
        double before, after;
    };
    std::vector<Window> mails;
    const double start = rig.clock.minutesSinceStart();
    while (rig.clock.minutesSinceStart() - start < 35) {
        const size_t before = rig.mailer.sent().size();
        const double from = rig.clock.minutesSinceStart() - start;
        mark("h", false);
        const double to = rig.clock.minutesSinceStart() - start;
        if (rig.mailer.sent().size() > before) mails.push_back({from, to});
        rig.clock.sleepFor(std::chrono::seconds(30), {});
    }
    // At about 0, 10, 20 and 30 minutes; a slow moment of the machine may
    // push one past the end.
    EXPECT_GE(mails.size(), 3u);
    EXPECT_LE(mails.size(), 4u);
    EXPECT_LT(mails.front().before, 1.0);
    // Never two within ten minutes: the latest the earlier one can have
    // been decided and the soonest the later one.
    for (size_t i = 1; i < mails.size(); ++i) EXPECT_GE(mails[i].after - mails[i - 1].before, 10.0);
    // Another host without the choice mails at every threshold meanwhile.
    const size_t before = rig.mailer.sent().size();
    for (int i = 0; i < 3; ++i) mark("other", false);
    EXPECT_EQ(rig.mailer.sent().size(), before + 3);
}

TEST_F(HostAlertingTest, MailErrorIsReportedTwiceAndEndsTheAlert) {
    configure("h", "1");
    rig.mailer.answer = [](const AlertMail&, std::stop_token) {
        return AlertMailResult{AlertMailResult::Error, "5.1.3 Bad recipient address syntax"};
    };
    for (int i = 0; i < 51; ++i) rig.sink.insertTimeOutLine(rig.gate.current(), "h", "old", true);
    mark("h", false);
    EXPECT_EQ(rig.mailer.sent().size(), 1u) << "configuration 2 is not tried after an error";
    ASSERT_EQ(rig.sink.timeOut.size(), 51u) << "the error line does not trim the list";
    EXPECT_TRUE(std::regex_match(rig.sink.timeOut.front(),
                                 std::regex("\\S+ \\S+ Email:5\\.1\\.3 Bad recipient address syntax h")))
        << rig.sink.timeOut.front();
    auto log = rig.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "@" + rig.sink.timeOut.front());
    EXPECT_EQ(alerting->tally().count("h"), 0);
}

TEST_F(HostAlertingTest, ThresholdThatIsNoNumberEndsThePassBeforeTheIcons) {
    const int p = rig.tree.add("h");
    rig.alertKey("h", {{"Failure_1", "3x"}, {"UserID_1", "w@corvane.test"}});
    EXPECT_THROW(mark("h", false), std::invalid_argument);
    EXPECT_THROW(mark("h", false), std::invalid_argument);
    EXPECT_EQ(rig.tree.icon(p), kIconAvailable);
    EXPECT_EQ(alerting->tally().count("h"), 2);
    EXPECT_TRUE(rig.mailer.sent().empty());
}

TEST_F(HostAlertingTest, IconsOnEveryMatchingEntryButDisabledOnesAndModeNodes) {
    const int first = rig.tree.add("h", "S:80");
    const int disabled = rig.tree.add("h", "", kIconDisabled);
    const int padded = rig.tree.add(" h ");
    const int mode = rig.tree.add("x", "h"); // a mode node whose text happens to match
    const int other = rig.tree.add("hh");
    mark("h", false);
    EXPECT_EQ(rig.tree.icon(first), kIconNotAvailable);
    EXPECT_EQ(rig.tree.icon(disabled), kIconDisabled);
    EXPECT_EQ(rig.tree.icon(padded), kIconNotAvailable);
    EXPECT_EQ(rig.tree.icon(mode + 1), kIconAvailable);
    EXPECT_EQ(rig.tree.icon(other), kIconAvailable);
}

// The mail runs on the delivery worker: the check returns at once with
// its icon; a stop of the run (Stop all) closes the mail in flight, and
// nothing of it is reported, nor is configuration 2 tried.
TEST_F(HostAlertingTest, StopDuringAMailClosesItAndReportsNothing) {
    configure("h", "1");
    std::atomic<bool> inMail{false}, closed{false};
    rig.mailer.answer = [&](const AlertMail&, std::stop_token s) {
        inMail = true;
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock l(m);
        cv.wait(l, s, [] { return false; });
        closed = true;
        return AlertMailResult{AlertMailResult::Stopped, ""};
    };
    const int p = rig.tree.add("h");
    alerting->markHostStatus(rig.gate.current(), stop.get_token(), "h", false);
    EXPECT_EQ(rig.tree.icon(p), kIconNotAvailable) << "the check does not wait for the mail";
    while (!inMail) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rig.gate.advance();
    alerting->dropStaleDeliveries();
    ASSERT_TRUE(alerting->waitDelivered(std::chrono::seconds(60)));
    EXPECT_TRUE(closed);
    EXPECT_EQ(rig.mailer.sent().size(), 1u) << "configuration 2 is not tried after a stop";
    EXPECT_TRUE(rig.sink.timeOut.empty());
    EXPECT_TRUE(rig.log().empty());
}

} // namespace

namespace {

// A host configured now (its choices written with their defaults): "down"
// at the threshold, no repeat of it within the hour however long the host
// keeps failing, a repeat once the hour is over, and "up" when it answers.
TEST_F(HostAlertingTest, DownThenHeldBackThenRepeatedThenUpWithTheDefaults) {
    configure("h", "2", /*second=*/false);
    HostAlertSettings(rig.settings, "h").saveChoices(HostAlertChoices::defaults());
    ASSERT_TRUE(HostAlertSettings(rig.settings, "h").versioned());
    auto subjects = [&] {
        std::vector<std::string> out;
        for (const AlertMail& m : rig.mailer.sent()) out.push_back(m.subject.substr(m.subject.find(" (h) ")));
        return out;
    };
    mark("h", false);
    EXPECT_TRUE(subjects().empty());
    mark("h", false);
    EXPECT_EQ(subjects(), std::vector<std::string>{" (h) down 1"});
    const double downAt = rig.clock.minutesSinceStart();
    // Failing on, every virtual half minute, for most of the hour.
    while (rig.clock.minutesSinceStart() - downAt < 50) {
        mark("h", false);
        rig.clock.sleepFor(std::chrono::seconds(30), {});
    }
    EXPECT_EQ(subjects().size(), 1u) << "held back by the 60 minutes";
    while (rig.clock.minutesSinceStart() - downAt < 61) rig.clock.sleepFor(std::chrono::seconds(30), {});
    mark("h", false);
    mark("h", false);
    EXPECT_EQ(subjects(), (std::vector<std::string>{" (h) down 1", " (h) down 1"}));
    mark("h", true);
    EXPECT_EQ(subjects(), (std::vector<std::string>{" (h) down 1", " (h) down 1", " (h) answers again: down 1"}));
    mark("h", true);
    EXPECT_EQ(subjects().size(), 3u) << "one up notice per down";
}

// The same host with a key from before the defaults (no version mark):
// a mail at every threshold and no up notice, as it always had.
TEST_F(HostAlertingTest, KeyFromBeforeTheDefaultsKeepsItsBehaviour) {
    configure("h", "1", /*second=*/false);
    EXPECT_FALSE(HostAlertSettings(rig.settings, "h").versioned());
    for (int i = 0; i < 3; ++i) mark("h", false);
    mark("h", true);
    EXPECT_EQ(rig.mailer.sent().size(), 3u);
}

} // namespace

namespace {

// A router's children: their down notices wait while it is down and go
// out when it answers again, unless they answered first.
TEST_F(HostAlertingTest, ParentDownHoldsTheChildrensNoticesUntilItAnswers) {
    StoredHostList list(rig.settings);
    StoredHostList::Refusal refusal;
    for (const char* h : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) ASSERT_TRUE(list.add(h, refusal)) << h;
    configure("10.0.0.2", "1", /*second=*/false);
    configure("10.0.0.3", "1", /*second=*/false);
    ASSERT_EQ(setParent(rig.settings, "10.0.0.2", "10.0.0.1"), std::nullopt);
    ASSERT_EQ(setParent(rig.settings, "10.0.0.3", "10.0.0.1"), std::nullopt);

    mark("10.0.0.2", false); // the parent not checked yet: not down
    EXPECT_EQ(rig.mailer.sent().size(), 1u);
    mark("10.0.0.2", true);
    const size_t before = rig.mailer.sent().size();

    mark("10.0.0.1", false);
    mark("10.0.0.2", false);
    mark("10.0.0.2", false);
    mark("10.0.0.3", false);
    mark("10.0.0.3", true); // answered while held: nothing to tell
    EXPECT_EQ(rig.mailer.sent().size(), before);
    int heldLines = 0;
    for (const std::string& line : rig.log())
        if (line.find("Alert:held: parent 10.0.0.1 is down 10.0.0.2") != std::string::npos) ++heldLines;
    EXPECT_EQ(heldLines, 1) << "said once per outage";
    EXPECT_NE(rig.sink.timeOut.front().find("held: parent 10.0.0.1 is down"), std::string::npos);

    mark("10.0.0.1", true);
    const auto sent = rig.mailer.sent();
    ASSERT_EQ(sent.size(), before + 1) << "only the child still down is told";
    EXPECT_NE(sent.back().subject.find("(10.0.0.2)"), std::string::npos) << sent.back().subject;
}

TEST(HostParents, UnknownHostsSelfAndCyclesAreRefusedAndARenameFollows) {
    Rig rig;
    StoredHostList list(rig.settings);
    StoredHostList::Refusal refusal;
    for (const char* h : {"a.test", "b.test", "c.test"}) ASSERT_TRUE(list.add(h, HostTextFault::None, refusal));
    struct Case {
        std::string host, parent;
        std::optional<std::string> refused;
    };
    const std::vector<Case> cases = {
        {"b.test", "a.test", std::nullopt},
        {"c.test", "b.test", std::nullopt},
        {"a.test", "c.test", "c.test cannot be the parent of a.test: a.test is already a parent of c.test"},
        {"a.test", "a.test", "a host cannot be its own parent"},
        {"a.test", "x.test", "x.test is not in the host list"},
        {"x.test", "a.test", "x.test is not in the host list"},
        {"x.test", "", std::nullopt}, // none needs no check
    };
    for (const Case& c : cases) EXPECT_EQ(setParent(rig.settings, c.host, c.parent), c.refused) << c.host;
    EXPECT_EQ(parentOf(rig.settings, "a.test"), std::nullopt);

    ASSERT_EQ(list.rename("b.test", "d.test"), StoredHostList::Rename::Renamed);
    EXPECT_EQ(parentOf(rig.settings, "d.test"), "a.test") << "the host's own parent moves with it";
    EXPECT_EQ(parentOf(rig.settings, "c.test"), "d.test") << "its children follow the new name";
    EXPECT_EQ(setParent(rig.settings, "c.test", ""), std::nullopt);
    EXPECT_EQ(parentOf(rig.settings, "c.test"), std::nullopt);
}

} // namespace
