// Message composition: exact header lines and order, dot-stuffing, copies,
// extra headers, multipart layout, base64 text and subject, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "mail/base64_stream.h"
#include "mail/mail_errors.h"
#include "mail/mail_message.h"

namespace corvane {
namespace {

using Lines = std::vector<std::string>;

MailMessage reference() {
    MailMessage m;
    m.UserName = "Ops Desk";
    m.From = "ops@example.org";
    m.SendTo = "Admin <admin@example.org>";
    m.Subject = "server error";
    m.Text = {"host 10.0.0.7 does not answer"};
    m.Date = "Mon, 1 Jan 2024 00:00:00 +0100";
    return m;
}

Lines body(const MailMessage& m) {
    auto blank = std::find(m.RawMail.begin(), m.RawMail.end(), "");
    return Lines(blank + 1, m.RawMail.end());
}

Lines headers(const MailMessage& m) {
    auto blank = std::find(m.RawMail.begin(), m.RawMail.end(), "");
    return Lines(m.RawMail.begin(), blank);
}

TEST(MailMoxMsg, ReferenceMessageLines) {
    MailMessage m = reference();
    m.FillRawMail();
    ASSERT_EQ(m.RawMail.size(), 12u);
    EXPECT_TRUE(std::regex_match(m.RawMail[0], std::regex(R"(Message-Id: <MOX\.\d{4}\.\d\d\.\d\d\.[a-t]{16}@a\.b\.c>)")))
        << m.RawMail[0];
    const Lines rest(m.RawMail.begin() + 1, m.RawMail.end());
    EXPECT_EQ(rest, (Lines{
                        "Date: Mon, 1 Jan 2024 00:00:00 +0100",
                        "X-Priority: 3",
                        "From: \"Ops Desk\" <ops@example.org>",
                        "X-Mailer: ",
                        "To: Admin <admin@example.org>",
                        "MIME-Version: 1.0",
                        "Subject: server error",
                        "Content-Type: text/plain; charset=ISO-8859-1",
                        "Content-Transfer-Encoding: 8Bit",
                        "",
                        "host 10.0.0.7 does not answer",
                    }));
}

TEST(MailMoxMsg, OptionalHeadersInPlace) {
    MailMessage m = reference();
    m.Priority = prHighest;
    m.InReplyTo = "<x@y>";
    m.ReplyTo = "desk@example.org";
    m.XMailer = "Corvane";
    m.CC = "boss@example.org";
    m.BCC = "secret@example.org";
    m.ExtraHeaders = {"X-One: 1", "X-Two: 2"};
    m.FillRawMail();
    const Lines all = headers(m);
    const Lines h(all.begin() + 1, all.end());
    EXPECT_EQ(h, (Lines{
                     "Date: Mon, 1 Jan 2024 00:00:00 +0100",
                     "X-Priority: 1",
                     "From: \"Ops Desk\" <ops@example.org>",
                     "In-Reply-To: <x@y>",
                     "Reply-To: desk@example.org",
                     "X-Mailer: Corvane",
                     "To: Admin <admin@example.org>",
                     "CC: boss@example.org",
                     "MIME-Version: 1.0",
                     "Subject: server error",
                     "Content-Type: text/plain; charset=ISO-8859-1",
                     "Content-Transfer-Encoding: 8Bit",
                     "X-One: 1",
                     "X-Two: 2",
                 }));
    for (auto& line : m.RawMail) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(MailMoxMsg, PriorityNumbers) {
    const std::pair<TPriority, const char*> cases[] = {
        {prHighest, "X-Priority: 1"}, {prHigh, "X-Priority: 2"}, {prNormal, "X-Priority: 3"},
        {prLow, "X-Priority: 4"},     {prLowest, "X-Priority: 5"},
    };
    for (auto [p, text] : cases) {
        MailMessage m = reference();
        m.Priority = p;
        m.FillRawMail();
        EXPECT_EQ(m.RawMail[2], text);
    }
}

TEST(MailMoxMsg, DotStuffingIn8BitMode) {
    MailMessage m = reference();
    m.Text = {".", ".hidden", "a.b", "..", "", "end."};
    m.FillRawMail();
    EXPECT_EQ(body(m), (Lines{"..", "..hidden", "a.b", "...", "", "end."}));
}

TEST(MailMoxMsg, LineBreaksInsideTextBecomeLinesBeforeStuffing) {
    MailMessage m = reference();
    m.Text = {"one\r\n.\r\nMAIL FROM:<x@y>", "two\nthree\r.four"};
    m.FillRawMail();
    EXPECT_EQ(body(m), (Lines{"one", "..", "MAIL FROM:<x@y>", "two", "three", "..four"}));
    for (auto& line : m.RawMail) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

TEST(MailMoxMsg, EmptyDateAndSenderWithoutDisplayName) {
    MailMessage m = reference();
    m.Date.clear();
    m.UserName.clear();
    m.FillRawMail();
    EXPECT_EQ(m.RawMail[1], "Date: ");
    // The bare address stands as the sender.
    EXPECT_EQ(m.RawMail[3], "From: ops@example.org");
}

TEST(MailMoxMsg, FromWithoutAtIsRefused) {
    MailMessage m = reference();
    m.From = "ops";
    m.RawMail = {"stale"};
    try {
        m.FillRawMail();
        FAIL() << "no throw";
    } catch (const EMoxMsgError& e) {
        EXPECT_STREQ(e.what(), "\"From\" address not complete.");
    }
    EXPECT_TRUE(m.RawMail.empty());
}

TEST(MailMoxMsg, LineBreaksInHeaderFieldsAreRefused) {
    const std::pair<const char*, void (*)(MailMessage&)> cases[] = {
        {"Subject", [](MailMessage& m) { m.Subject = "hi\r\nBcc: x@y"; }},
        {"UserName", [](MailMessage& m) { m.UserName = "Ops\nX: y"; }},
        {"From", [](MailMessage& m) { m.From = "a@b\r"; }},
        {"SendTo", [](MailMessage& m) { m.SendTo = "a@b\r\nRCPT TO:<c@d>"; }},
        {"CC", [](MailMessage& m) { m.CC = "a@b\n"; }},
        {"BCC", [](MailMessage& m) { m.BCC = "a@b\n"; }},
        {"ReplyTo", [](MailMessage& m) { m.ReplyTo = "a@b\n"; }},
        {"ExtraHeaders", [](MailMessage& m) { m.ExtraHeaders = {"X-A: 1\r\nX-B: 2"}; }},
    };
    for (auto& [field, spoil] : cases) {
        MailMessage m = reference();
        spoil(m);
        try {
            m.FillRawMail();
            ADD_FAILURE() << field << " accepted";
        } catch (const ELineBreakError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("The \"") + field + "\" field contains a line break.");
        }
        EXPECT_TRUE(m.RawMail.empty());
    }
    MailMessage m = reference();
    m.ExtraHeaders = {"."};
    EXPECT_THROW(m.FillRawMail(), ELineBreakError);
}

TEST(MailMoxMsg, Base64TextAndSubject) {
    MailMessage m = reference();
    m.TextEncoding = teBase64;
    m.Text = {"line one", ".dot stays", std::string(100, 'x')};
    m.FillRawMail();
    const Lines h = headers(m);
    EXPECT_EQ(h[7], "Subject: =?ISO-8859-1?B?" + base64Encode("server error") + "?=");
    EXPECT_EQ(h[9], "Content-Transfer-Encoding: base64");
    EXPECT_EQ(m.Subject, "server error"); // the field keeps what was typed
    std::string text;
    for (auto& line : body(m)) {
        EXPECT_LE(line.size(), 76u);
        text += line;
    }
    EXPECT_EQ(base64Decode(text), "line one\r\n.dot stays\r\n" + std::string(100, 'x') + "\r\n");

    // Composing again gives the same subject, not an encoding of the encoding.
    m.FillRawMail();
    EXPECT_EQ(headers(m)[7], h[7]);
}

TEST(MailMoxMsg, Base64LongSubjectFoldsIntoWholeWords) {
    MailMessage m = reference();
    m.TextEncoding = teBase64;
    m.Subject = std::string(100, 's');
    m.FillRawMail();
    const Lines h = headers(m);
    ASSERT_EQ(h[7].rfind("Subject: =?ISO-8859-1?B?", 0), 0u);
    std::string decoded;
    size_t i = 7;
    for (; i < h.size() && (i == 7 || h[i][0] == ' '); ++i) {
        std::smatch word;
        ASSERT_TRUE(std::regex_search(h[i], word, std::regex(R"(=\?ISO-8859-1\?B\?([A-Za-z0-9+/=]+)\?=$)"))) << h[i];
        EXPECT_LE(word.length(0), 75);
        decoded += base64Decode(word[1].str());
    }
    EXPECT_EQ(decoded, m.Subject);
    EXPECT_EQ(h[i], "Content-Type: text/plain; charset=ISO-8859-1");
}

TEST(MailMoxMsg, Base64EmptyTextHasNoBodyLines) {
    MailMessage m = reference();
    m.TextEncoding = teBase64;
    m.Text.clear();
    m.FillRawMail();
    EXPECT_TRUE(body(m).empty());
    EXPECT_EQ(m.RawMail.back(), "");
}

TEST(MailMoxMsg, MultipartWithTwoAttachments) {
    MailMessage m = reference();
    auto& a = m.AttachedFiles.Add();
    a.AttachmentName = "a.txt";
    a.ContentType = "text/plain";
    a.Data = "first";
    auto& b = m.AttachedFiles.Add();
    b.AttachmentName = "b.bin";
    b.Data = std::string(100, '\x01');
    int pumps = 0;
    m.ProcessMessages = [&] { ++pumps; };
    m.FillRawMail();

    const Lines h = headers(m);
    std::smatch found;
    const std::string typeLine = h[8];
    ASSERT_TRUE(std::regex_match(typeLine, found, std::regex(R"re(Content-Type: multipart/mixed; boundary="(--_MOX_bound_[a-y]{12})")re")))
        << typeLine;
    const std::string d = "--" + found[1].str();
    EXPECT_EQ(h.size(), 9u); // no Content-Transfer-Encoding at the top

    const Lines expected = {
        d,
        "Content-Type: text/plain; charset=ISO-8859-1",
        "Content-Transfer-Encoding: 8Bit",
        "",
        "host 10.0.0.7 does not answer",
        d,
        "Content-Type: text/plain; name=\"a.txt\"",
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment; filename=\"a.txt\"",
        "",
        base64Encode("first"),
        d,
        "Content-Type: application/octet-stream; name=\"b.bin\"",
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment; filename=\"b.bin\"",
        "",
        b.EncodedLines[0],
        b.EncodedLines[1],
        "",
        d + "--",
        "",
    };
    EXPECT_EQ(body(m), expected);
    EXPECT_EQ(std::count(m.RawMail.begin(), m.RawMail.end(), d), 3);
    EXPECT_EQ(std::count(m.RawMail.begin(), m.RawMail.end(), d + "--"), 1);
    EXPECT_EQ(base64Decode(b.EncodedLines[0] + b.EncodedLines[1]), b.Data);
    EXPECT_GE(pumps, 2);
}

} // namespace
} // namespace corvane
