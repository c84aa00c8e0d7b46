// Date, zone, Message-Id and boundary texts, and the address routines.
#include <gtest/gtest.h>

#include <regex>

#include "mail/mail_errors.h"
#include "mail/mail_util.h"
#include "mail/mailbox_check.h"

namespace corvane {
namespace {

TEST(MailDate, ZoneTexts) {
    struct Case {
        long seconds;
        const char* text;
    } cases[] = {
        {3600, "+0100"}, {-5 * 3600, "-0500"}, {0, "GMT"}, {5 * 3600 + 1800, "+0530"},
        {-(9 * 3600 + 1800), "-0930"}, {14 * 3600, "+1400"}, {45 * 60, "+0045"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatZoneOffset(c.seconds), c.text) << c.seconds;
}

TEST(MailDate, EnglishNamesWithoutLeadingZerosInDayAndYear) {
    std::tm monday{};
    monday.tm_year = 2024 - 1900;
    monday.tm_mon = 0;
    monday.tm_mday = 1;
    monday.tm_wday = 1;
    EXPECT_EQ(FormatMailDate(monday, 3600), "Mon, 1 Jan 2024 00:00:00 +0100");

    std::tm later{};
    later.tm_year = 2025 - 1900;
    later.tm_mon = 11;
    later.tm_mday = 31;
    later.tm_wday = 3;
    later.tm_hour = 9;
    later.tm_min = 5;
    later.tm_sec = 7;
    EXPECT_EQ(FormatMailDate(later, 0), "Wed, 31 Dec 2025 09:05:07 GMT");
}

TEST(MailDate, LocalTimeUsesTheLocalZone) {
    const std::string text = FormatMailDate(std::chrono::system_clock::now());
    EXPECT_TRUE(std::regex_match(text, std::regex(R"((Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9]\d? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d (GMT|[+-]\d{4}))")))
        << text;
    EXPECT_TRUE(text.ends_with(" " + FormatZoneOffset())) << text;
}

TEST(MailIds, MessageIdAndBoundaryShapes) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%Y.%m.%d.", &tm);
    const std::string id = MakeMessageId("a.b.c");
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(<MOX\.\d{4}\.\d\d\.\d\d\.[a-t]{16}@a\.b\.c>)"))) << id;
    EXPECT_EQ(id.substr(5, 11), date);
    EXPECT_NE(MakeMessageId("a.b.c"), MakeMessageId("a.b.c")); // same clock tick, still different

    const std::string b = MakeBoundary();
    EXPECT_TRUE(std::regex_match(b, std::regex(R"(--_MOX_bound_[a-y]{12})"))) << b;
    EXPECT_NE(MakeBoundary(), MakeBoundary());
}

TEST(MailAddresses, IsDottedAddress) {
    for (const char* yes : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.1.2.3"}) EXPECT_TRUE(IsDottedAddress(yes)) << yes;
    for (const char* no : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.x", "1..3.4", "1.2.3.4.", " 1.2.3.4",
                           "localhost", "-1.2.3.4", "1.2.3.1000"})
        EXPECT_FALSE(IsDottedAddress(no)) << no;
}

TEST(MailAddresses, ExtractAddress) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a@b.c", "a@b.c"},
        {"  a@b.c \t", "a@b.c"},
        {"Joe <joe@x.org>", "joe@x.org"},
        {"joe@x.org (Joe Bloggs)", "joe@x.org"},
        {"(c1) joe@x.org (c2)", "joe@x.org"},
        {"a)b(c)d", "a)bd"},     // ")" before "(": still ends
        {"x) y@z (", "x) y@z ("}, // nothing to remove, nothing lost
        {"a>b<c@d>", "c@d"},
    };
    for (auto& c : cases) EXPECT_EQ(ExtractAddress(c.in), c.out) << c.in;
}

TEST(MailAddresses, SplitAddressList) {
    using L = std::vector<std::string>;
    struct Case {
        const char* in;
        L out;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a@x.org", {"a@x.org"}},
        {"A@X.org, b@y.org", {"a@x.org", "b@y.org"}},
        {"\"Joe, Bloggs\" <Joe@X.org>, bob@y.org (Bob)", {"joe@x.org", "bob@y.org"}},
        {"a@x,,b@y", {"a@x", "", "b@y"}},
        {"a@x,", {"a@x", ""}},
    };
    for (auto& c : cases) EXPECT_EQ(SplitAddressList(c.in), c.out) << c.in;
}

TEST(MailSafety, LineBreakGuard) {
    EXPECT_NO_THROW(RefuseLineBreak("Subject", "fine"));
    for (const char* bad : {"a\r\nRCPT TO:<x>", "a\n", "\rb"}) {
        try {
            RefuseLineBreak("SendTo", bad);
            ADD_FAILURE() << "no throw";
        } catch (const ELineBreakError& e) {
            EXPECT_STREQ(e.what(), "The \"SendTo\" field contains a line break.");
        }
    }
}

} // namespace
} // namespace corvane

// What a standard server would refuse is found before any session opens.
TEST(MailboxCheck, RefusesWhatAServerWouldRefuse) {
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"ops@example.org", true},        {"first.last+tag@mail.example.org", true},
        {"x>y@d.test", false},            {"x<y@d.test", false},
        {"", false},                      {"ops", false},
        {"@example.org", false},          {"ops@", false},
        {"a@b@example.org", false},       {"ops@example..org", false},
        {"ops@.example.org", false},      {"o ps@example.org", false},
        {"ops\x01@example.org", false},   {"ops@exam(ple).org", false},
        {"\"q\"@example.org", false},     {"ops@example.org,", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!corvane::mailboxProblem(c.address).has_value(), c.usable) << c.address;
    // Lists: every piece must be a mailbox, an empty piece included.
    EXPECT_FALSE(corvane::mailboxListProblem("A <a@example.org>, b@example.org"));
    EXPECT_TRUE(corvane::mailboxListProblem("a@example.org,,b@example.org"));
    EXPECT_TRUE(corvane::mailboxListProblem("a@example.org,"));
    EXPECT_TRUE(corvane::mailboxListProblem("x>y@d.test"));
    EXPECT_TRUE(corvane::mailboxListProblem("a@example.org\r\nRCPT TO:<b@example.org>"));
    EXPECT_TRUE(corvane::mailboxListProblem("   "));
}
