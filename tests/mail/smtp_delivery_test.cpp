// End-to-end delivery to a real SMTP server (Debian's aiosmtpd with AUTH
// LOGIN required) on loopback: envelope, headers, body and attachments as
// the server's own parser sees them, and the corvane-cli mail command.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "mail/mail_errors.h"
#include "mail/smtp_client.h"
#include "real_smtp_server.h"
#include "support/cli_runner.h"

namespace corvane {
namespace {

using test::ReceivedMail;
using test::RealSmtpServer;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Removes a file when the test ends, also when an assertion ends it early.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& stem)
        : path(std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()))) {}
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const std::string kUser = "ops@example.org";
const std::string kPassword = "fixture pass: 7%x!";

class MailSmtpDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<RealSmtpServer>(kUser, kPassword);
        ASSERT_TRUE(server_->running()) << "aiosmtpd did not start (package python3-aiosmtpd)";
        smtp_.Host = "127.0.0.1";
        smtp_.Port = std::to_string(server_->port());
        smtp_.UserName = kUser;
        smtp_.PassWord = kPassword;
        smtp_.SendProgressStep = 2;
        smtp_.TimeOut = 10000; // far above what a loopback server needs
        smtp_.OnSendTextToSocket = [this](SmtpClient&, const std::string& s) { dialogue_ += "> " + s; };
        smtp_.OnReceiveTextFromSocket = [this](SmtpClient&, const std::string& s) { dialogue_ += "< " + s; };
    }
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "dialogue:\n%s", dialogue_.c_str());
    }

    MailMessage message() {
        MailMessage m;
        m.UserName = kUser;
        m.From = kUser;
        m.SendTo = "Admin@Example.org";
        m.Subject = "server error";
        return m;
    }

    void send(MailMessage& m) {
        smtp_.Connect();
        ASSERT_FALSE(smtp_.Failed()) << smtp_.ReplyCode() << " " << smtp_.ReplyText();
        smtp_.SendMessage(m);
        EXPECT_FALSE(smtp_.Failed()) << smtp_.ReplyCode() << " " << smtp_.ReplyText();
        EXPECT_EQ(smtp_.ReplyCode(), "250");
        smtp_.Quit();
        EXPECT_EQ(smtp_.ReplyCode(), "221");
    }

    static std::string header(const ReceivedMail& m, const std::string& name) {
        auto it = m.headers.find(name);
        return it == m.headers.end() ? "<missing>" : it->second;
    }

    std::unique_ptr<RealSmtpServer> server_;
    SmtpClient smtp_;
    std::string dialogue_;
};

TEST_F(MailSmtpDelivery, EightBitMessageArrivesWithEnvelopeHeadersAndBody) {
    MailMessage m = message();
    m.CC = "Boss <boss@example.org>";
    m.Text = {"host 10.0.0.7 does not answer", ".leading dot", ".", "Caf\xe9"};
    send(m);

    ReceivedMail to, cc;
    ASSERT_TRUE(server_->mail(1, to, 20s));
    ASSERT_TRUE(server_->mail(2, cc, 20s));
    EXPECT_EQ(to.envelope, (Lines{"from ops@example.org", "to admin@example.org", "auth ops@example.org"}));
    EXPECT_EQ(cc.envelope, (Lines{"from ops@example.org", "to boss@example.org", "auth ops@example.org"}));
    EXPECT_EQ(cc.raw, to.raw);

    EXPECT_EQ(header(to, "From"), "\"ops@example.org\" <ops@example.org>");
    EXPECT_EQ(header(to, "To"), "Admin@Example.org");
    EXPECT_EQ(header(to, "CC"), "Boss <boss@example.org>");
    EXPECT_EQ(header(to, "Subject"), "server error");
    EXPECT_EQ(header(to, "X-Priority"), "3");
    EXPECT_NE(to.raw.find("\r\nDate: " + m.Date + "\r\n"), std::string::npos);
    EXPECT_EQ(header(to, "Content-Transfer-Encoding"), "8Bit");
    // The server undid the dot-stuffing: the text arrives as written.
    EXPECT_EQ(to.text, "host 10.0.0.7 does not answer\r\n.leading dot\r\n.\r\nCaf\xe9\r\n\r\n");
}

TEST_F(MailSmtpDelivery, Base64MessageDecodesToTheText) {
    MailMessage m = message();
    m.TextEncoding = teBase64;
    m.Subject = "St\xf6rung auf dem Server";
    m.Text = {"Zeile eins", std::string(120, 'x'), "Gr\xfc\xdf"
                                                  "e"};
    send(m);

    ReceivedMail got;
    ASSERT_TRUE(server_->mail(1, got, 20s));
    EXPECT_EQ(got.envelope, (Lines{"from ops@example.org", "to admin@example.org", "auth ops@example.org"}));
    EXPECT_EQ(header(got, "Subject"), "St\xc3\xb6rung auf dem Server"); // decoded, written as UTF-8
    EXPECT_EQ(header(got, "Content-Transfer-Encoding"), "base64");
    EXPECT_EQ(got.text, "Zeile eins\r\n" + std::string(120, 'x') + "\r\nGr\xfc\xdf" "e\r\n");
}

// A standard server refuses lines beyond 998 octets ("Line too long"): a
// long subject is folded before its blanks, one without blanks becomes
// encoded words, and a long body line sends the text in base64; each
// arrives as written.
TEST_F(MailSmtpDelivery, LongSubjectAndBodyLinesKeepToTheLineLimitAndArriveWhole) {
    std::string wordy;
    for (int i = 0; wordy.size() < 3000; ++i) wordy += "word" + std::to_string(i) + " ";
    wordy.pop_back();
    const std::string solid(2500, 's');
    const std::string longLine(5000, 'b');
    struct Case {
        std::string subject;
        std::vector<std::string> text;
        const char* encoding;
    };
    const Case cases[] = {
        {wordy, {"short body"}, "8Bit"},
        {solid, {"short body"}, "8Bit"},
        {"long body", {"first", "." + longLine, "last"}, "base64"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.substr(0, 20));
        MailMessage m = message();
        m.Subject = c.subject;
        m.Text = c.text;
        send(m);
        for (const std::string& line : m.RawMail) EXPECT_LE(line.size(), 998u);
        ReceivedMail got;
        ASSERT_TRUE(server_->mail(++n, got, 20s));
        EXPECT_EQ(header(got, "Subject"), c.subject);
        EXPECT_EQ(header(got, "Content-Transfer-Encoding"), c.encoding);
        std::string text;
        for (const std::string& line : c.text) text += line + "\r\n";
        EXPECT_EQ(got.text, c.encoding == std::string("8Bit") ? text + "\r\n" : text);
    }
}

TEST_F(MailSmtpDelivery, TwoAttachmentsDecodeToTheOriginalBytes) {
    std::string table;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b) table.push_back(static_cast<char>(b));
    std::mt19937 random(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xff);
    TempFile file("mail-noise-");
    std::ofstream(file.path, std::ios::binary) << noise;

    MailMessage m = message();
    m.Text = {"two files attached"};
    auto& a = m.AttachedFiles.Add();
    a.AttachmentName = "table.bin";
    a.ContentType = "application/octet-stream";
    a.Data = table;
    auto& b = m.AttachedFiles.Add();
    b.AttachmentName = "noise.dat";
    b.ContentType = "application/x-noise";
    b.FileName = file.path.string();
    send(m);

    ReceivedMail got;
    ASSERT_TRUE(server_->mail(1, got, 20s));
    EXPECT_EQ(got.text, "two files attached"); // the line end before a delimiter belongs to it
    ASSERT_EQ(got.attachments.size(), 2u);
    EXPECT_EQ(got.attachments[0].name, "table.bin");
    EXPECT_EQ(got.attachments[0].type, "application/octet-stream");
    EXPECT_EQ(got.attachments[0].bytes, table);
    EXPECT_EQ(got.attachments[1].name, "noise.dat");
    EXPECT_EQ(got.attachments[1].type, "application/x-noise");
    EXPECT_EQ(got.attachments[1].bytes, noise);
}

TEST_F(MailSmtpDelivery, WrongPasswordIsRefusedAtMailFrom) {
    smtp_.PassWord = "not the password";
    MailMessage m = message();
    m.Text = {"x"};
    smtp_.Connect();
    ASSERT_FALSE(smtp_.Failed()); // a refused login is not a failed connection
    smtp_.SendMessage(m);
    EXPECT_TRUE(smtp_.Failed());
    EXPECT_EQ(smtp_.ReplyCode(), "530");
    EXPECT_EQ(server_->count(), 0);
}

TEST_F(MailSmtpDelivery, CliSendsATestMail) {
    TempFile pw("mail-pw-");
    std::ofstream(pw.path) << kPassword << "\n";
    const std::vector<std::string> base = {"mail", "--host", "127.0.0.1", "--port", std::to_string(server_->port()),
                                           "--user", kUser, "--password-file", pw.path.string(), "--to",
                                           "admin@example.org", "--subject", "test subject", "--message", "test body"};
    test::CliResult r = test::runCli(base);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Reply:OK Code:250\n");
    EXPECT_EQ(r.err, "");
    ReceivedMail got;
    ASSERT_TRUE(server_->mail(1, got, 20s));
    EXPECT_EQ(got.envelope, (Lines{"from ops@example.org", "to admin@example.org", "auth ops@example.org"}));
    EXPECT_EQ(header(got, "Subject"), "test subject");
    EXPECT_EQ(got.text, "test body\r\n\r\n");

    std::ofstream(pw.path) << "wrong\n";
    r = test::runCli(base);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.printed().find("Code:530"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.printed().find("wrong"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(server_->count(), 1);
}

} // namespace
} // namespace corvane
