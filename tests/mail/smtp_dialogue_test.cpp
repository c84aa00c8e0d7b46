// The SMTP client against a scripted peer on loopback: every line it sends,
// how it reads replies, how it fails, and how a stop ends a session.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "mail/base64_stream.h"
#include "mail/mail_errors.h"
#include "mail/smtp_client.h"
#include "scripted_smtp_peer.h"

namespace corvane {
namespace {

using test::ScriptedSmtpPeer;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Far above anything a loaded machine needs; the client's own bounds are shorter.
constexpr auto kWellUnder = 20s;

std::string localName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

const std::string kHelo = "HELO " + SmtpClient::HeloArgument(localName(), "127.0.0.1");
const std::string kEhlo = "EHLO " + SmtpClient::HeloArgument(localName(), "127.0.0.1");

struct Recorded {
    std::vector<std::tuple<SmtpErrorSource, int, std::string>> errors;
    std::vector<int> progress;
    Lines sent, received;
    int connects = 0, quits = 0, lookups = 0;
};

void client(SmtpClient& smtp, const ScriptedSmtpPeer& peer, Recorded& r) {
    smtp.Host = "127.0.0.1";
    smtp.Port = std::to_string(peer.port());
    smtp.SendProgressStep = 2;
    smtp.TimeOut = 20000;
    smtp.OnError = [&r](SmtpClient&, SmtpErrorSource s, int e, const std::string& m) { r.errors.emplace_back(s, e, m); };
    smtp.OnSendProgress = [&r](SmtpClient&, std::uint16_t p) { r.progress.push_back(p); };
    smtp.OnSendTextToSocket = [&r](SmtpClient&, const std::string& s) { r.sent.push_back(s); };
    smtp.OnReceiveTextFromSocket = [&r](SmtpClient&, const std::string& s) { r.received.push_back(s); };
    smtp.OnConnect = [&r](SmtpClient& c) {
        EXPECT_TRUE(c.Connected());
        ++r.connects;
    };
    smtp.OnQuit = [&r](SmtpClient& c) {
        EXPECT_FALSE(c.Connected());
        ++r.quits;
    };
    smtp.OnLookup = [&r](SmtpClient&) { ++r.lookups; };
}

MailMessage message(const std::string& sendTo = "admin@example.org") {
    MailMessage m;
    m.UserName = "ops@example.org";
    m.From = "ops@example.org";
    m.SendTo = sendTo;
    m.Subject = "server error";
    m.Text = {"host 10.0.0.7 does not answer"};
    return m;
}

Lines withoutHelo(const Lines& commands) { return Lines(commands.begin() + 1, commands.end()); }

// A loopback port nobody listens on.
std::uint16_t closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(MailSmtpConnect, MultiLineGreetingInPiecesIsOneReply) {
    ScriptedSmtpPeer peer("220-first line\r\n<pause>220-second li<pause>ne\r\n220 final te<pause>xt\r\n");
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    EXPECT_FALSE(smtp.Failed());
    EXPECT_TRUE(smtp.Connected());
    ASSERT_EQ(r.received.size(), 2u);
    EXPECT_EQ(r.received[0], "220 final text\r\n");
    EXPECT_EQ(peer.commands(), Lines{kHelo});
    EXPECT_EQ(smtp.ReplyCode(), "250");
    EXPECT_EQ(smtp.ReplyText(), "peer greets you");
    EXPECT_EQ(r.connects, 1);
    EXPECT_EQ(r.lookups, 0); // a dotted Host is used without lookup
}

TEST(MailSmtpConnect, RefusedGreetingFailsBeforeHelo) {
    ScriptedSmtpPeer peer("554 no service here\r\n");
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    EXPECT_TRUE(smtp.Failed());
    EXPECT_FALSE(smtp.Connected());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], std::make_tuple(SmtpErrorSource::Client, 554, std::string("no service here")));
    EXPECT_EQ(r.quits, 1);
    EXPECT_TRUE(peer.waitClosed(kWellUnder));
    EXPECT_TRUE(peer.commands().empty());
}

TEST(MailSmtpConnect, NonNumericReplyCodeGivesADefinedError) {
    ScriptedSmtpPeer peer("ab  oops\r\n");
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    EXPECT_TRUE(smtp.Failed());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(std::get<1>(r.errors[0]), kNoReplyCode);
    EXPECT_EQ(smtp.ReplyCode(), "ab");
    EXPECT_EQ(smtp.ReplyText(), "oops");
}

TEST(MailSmtpConnect, HeloArgumentRules) {
    struct Case {
        const char *local, *host, *argument;
    } cases[] = {
        {"pc", "mail.example.org", "pc.mail.example.org"},
        {"10.0.0.5", "mail.example.org", "[10.0.0.5]"},
        {"", "mail.example.org", ".mail.example.org"},
        {"pc.lan", "mail.example.org", "pc.lan"},
        {"pc", "10.0.0.1", "pc"},
    };
    for (auto& c : cases) EXPECT_EQ(SmtpClient::HeloArgument(c.local, c.host), c.argument) << c.local << " " << c.host;
}

TEST(MailSmtpConnect, HostNameIsLookedUp) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Host = "localhost";
    smtp.Connect();
    ASSERT_FALSE(smtp.Failed());
    EXPECT_EQ(r.lookups, 1);
    EXPECT_EQ(peer.commands(), Lines{"HELO " + SmtpClient::HeloArgument(localName(), "localhost")});
}

TEST(MailSmtpConnect, PortText) {
    EXPECT_EQ(SmtpClient::PortNumber("2525"), 2525);
    for (const char* bad : {"", "x", "25a", "-1", "65536", " 25"}) EXPECT_EQ(SmtpClient::PortNumber(bad), 25) << bad;
}

TEST(MailSmtpConnect, UnreachableServerFailsQuietly) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Port = std::to_string(closedPort());
    EXPECT_NO_THROW(smtp.Connect());
    EXPECT_TRUE(smtp.Failed());
    EXPECT_FALSE(smtp.Connected());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(smtp.ReplyCode(), "");
}

TEST(MailSmtpAuth, LoginSendsBothCredentialsInBase64) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.UserName = "ops@example.org";
    smtp.PassWord = std::string(300, 'p'); // longer than the old 189-character limit
    smtp.Connect();
    EXPECT_FALSE(smtp.Failed());
    EXPECT_EQ(peer.commands(), (Lines{kEhlo, "AUTH LOGIN", base64Encode("ops@example.org"), base64Encode(smtp.PassWord)}));
    EXPECT_EQ(base64Decode(peer.commands()[3]), smtp.PassWord);
    EXPECT_EQ(smtp.ReplyCode(), "235");
    // The event texts never show a credential, not even in base64.
    EXPECT_EQ(r.sent, (Lines{kEhlo + "\r\n", "AUTH LOGIN\r\n", "****\r\n", "****\r\n"}));
}

TEST(MailSmtpAuth, RefusedLoginKeepsTheCredentialsAndTheSession) {
    ScriptedSmtpPeer peer("220 ready\r\n", [](const std::string& line) -> std::optional<std::string> {
        if (line.rfind("EHLO", 0) == 0) return "502 say HELO\r\n";
        if (line.rfind("AUTH", 0) == 0) return "504 no such mechanism\r\n";
        return std::nullopt;
    });
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.UserName = "ops@example.org";
    smtp.PassWord = "secret";
    smtp.Connect();
    EXPECT_FALSE(smtp.Failed());
    EXPECT_TRUE(smtp.Connected());
    EXPECT_EQ(peer.commands(), (Lines{kEhlo, kHelo, "AUTH LOGIN"}));
    EXPECT_TRUE(r.errors.empty());
}

TEST(MailSmtpAuth, NoUserNameNoAuth) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.PassWord = "unused";
    smtp.Connect();
    EXPECT_EQ(peer.commands(), Lines{kHelo});
}

TEST(MailSmtpSend, TwoRecipientsOneTransaction) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message("Alice@X.org, \"Bob Builder\" <BOB@y.org>");
    EXPECT_TRUE(smtp.SendMessage(msg));
    EXPECT_FALSE(smtp.Failed());
    smtp.Quit();
    EXPECT_EQ(withoutHelo(peer.commands()), (Lines{"MAIL FROM:<ops@example.org>", "RCPT TO:<alice@x.org>",
                                                   "RCPT TO:<bob@y.org>", "DATA", "RSET", "QUIT"}));
    ASSERT_EQ(peer.messages().size(), 1u);
    Lines expected = msg.RawMail;
    expected.push_back(""); // the empty line before the final "."
    EXPECT_EQ(peer.messages()[0], expected);
    EXPECT_EQ(msg.RawMail[1], "Date: " + msg.Date);
    EXPECT_FALSE(msg.Date.empty());
    EXPECT_FALSE(smtp.Connected());
    EXPECT_EQ(smtp.ReplyCode(), "221");
    EXPECT_TRUE(peer.waitClosed(kWellUnder));
}

TEST(MailSmtpSend, CopiesAndBlindCopiesGetTransactionsOfTheirOwn) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message();
    msg.CC = "boss@example.org";
    msg.BCC = "Audit <audit@example.org>";
    smtp.SendMessage(msg);
    EXPECT_EQ(withoutHelo(peer.commands()),
              (Lines{"MAIL FROM:<ops@example.org>", "RCPT TO:<admin@example.org>", "DATA", "RSET",
                     "MAIL FROM:<ops@example.org>", "RCPT TO:<boss@example.org>", "DATA", "RSET",
                     "MAIL FROM:<ops@example.org>", "RCPT TO:<audit@example.org>", "DATA", "RSET"}));
    auto messages = peer.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_EQ(messages[2], messages[0]);
    for (auto& line : messages[0]) EXPECT_EQ(line.find("audit"), std::string::npos) << line;
}

TEST(MailSmtpSend, EmptyRecipientIsSentAsEmptyPath) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message("a@x.org,,b@y.org");
    smtp.SendMessage(msg);
    EXPECT_EQ(withoutHelo(peer.commands()),
              (Lines{"MAIL FROM:<ops@example.org>", "RCPT TO:<a@x.org>", "RCPT TO:<>", "RCPT TO:<b@y.org>", "DATA", "RSET"}));
}

TEST(MailSmtpSend, RefusedResetFailsTheSession) {
    ScriptedSmtpPeer peer("220 ready\r\n", [](const std::string& line) -> std::optional<std::string> {
        if (line == "RSET") return "502 not today\r\n";
        return std::nullopt;
    });
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message();
    EXPECT_TRUE(smtp.SendMessage(msg));
    EXPECT_TRUE(smtp.Failed());
    EXPECT_FALSE(smtp.Connected());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(std::get<1>(r.errors[0]), 502);
}

TEST(MailSmtpSend, FailedTransactionLeavesLaterGroupsUnsent) {
    ScriptedSmtpPeer peer("220 ready\r\n", [](const std::string& line) -> std::optional<std::string> {
        if (line == "RCPT TO:<admin@example.org>") return "550 no such user\r\n";
        return std::nullopt;
    });
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message();
    msg.CC = "boss@example.org";
    msg.BCC = "audit@example.org";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(smtp.SendMessage(msg));
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWellUnder);
    EXPECT_TRUE(smtp.Failed());
    EXPECT_EQ(smtp.ReplyCode(), "550");
    EXPECT_EQ(smtp.ReplyText(), "no such user");
    EXPECT_EQ(withoutHelo(peer.commands()), (Lines{"MAIL FROM:<ops@example.org>", "RCPT TO:<admin@example.org>"}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], std::make_tuple(SmtpErrorSource::Client, 550, std::string("no such user")));
    EXPECT_EQ(r.progress, std::vector<int>{100});
    EXPECT_THROW(smtp.SendMessage(msg), EMoxSMTPError); // the session is over
}

TEST(MailSmtpSend, ProgressPercentages) {
    struct Case {
        int lines, step;
        std::vector<int> expected;
    } cases[] = {
        {8, 2, {12, 25, 38, 50, 62, 75, 88, 100, 100}},
        {100, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}},
    };
    for (auto& c : cases) {
        ScriptedSmtpPeer peer;
        SmtpClient smtp;
        Recorded r;
        client(smtp, peer, r);
        smtp.SendProgressStep = static_cast<std::uint16_t>(c.step);
        smtp.Connect();
        MailMessage msg = message();
        for (int i = 0; i < c.lines; ++i) msg.RawMail.push_back("line " + std::to_string(i));
        smtp.SendMessage(msg);
        EXPECT_EQ(r.progress, c.expected) << c.lines << " lines, step " << c.step;
    }
}

TEST(MailSmtpSend, SecondSendRepeatsTheSameLines) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message();
    smtp.SendMessage(msg);
    msg.Date = "changed";
    smtp.SendMessage(msg);
    auto messages = peer.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_NE(msg.Date, "changed"); // set again, though the lines stay
}

TEST(MailSmtpSend, TextCannotEndTheDataEarly) {
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    MailMessage msg = message();
    msg.Text = {"before\r\n.\r\nMAIL FROM:<evil@x.org>\r\nRCPT TO:<victim@y.org>", "."};
    smtp.SendMessage(msg);
    EXPECT_EQ(withoutHelo(peer.commands()),
              (Lines{"MAIL FROM:<ops@example.org>", "RCPT TO:<admin@example.org>", "DATA", "RSET"}));
    ASSERT_EQ(peer.messages().size(), 1u);
    const Lines data = peer.messages()[0];
    const Lines tail(data.end() - 6, data.end());
    EXPECT_EQ(tail, (Lines{"before", "..", "MAIL FROM:<evil@x.org>", "RCPT TO:<victim@y.org>", "..", ""}));
}

TEST(MailSmtpSend, MisuseIsRefusedBeforeAnythingIsSent) {
    {
        SmtpClient smtp;
        MailMessage msg = message();
        try {
            smtp.SendMessage(msg);
            ADD_FAILURE();
        } catch (const EMoxSMTPError& e) {
            EXPECT_STREQ(e.what(), "Not connected.");
        }
    }
    struct Case {
        const char* what;
        void (*spoil)(MailMessage&);
    } cases[] = {
        {"\"From\" field not specified.", [](MailMessage& m) { m.From.clear(); }},
        {"\"SendTo\" field not specified.", [](MailMessage& m) { m.SendTo.clear(); }},
        {"\"From\" address not complete.", [](MailMessage& m) { m.From = "ops"; }},
        {"The \"SendTo\" field contains a line break.", [](MailMessage& m) { m.SendTo = "a@b.org\r\nRCPT TO:<c@d.org>"; }},
        {"The \"CC\" field contains a line break.", [](MailMessage& m) { m.CC = "a@b.org\nx"; }},
        {"The \"BCC\" field contains a line break.", [](MailMessage& m) { m.BCC = "a@b.org\rx"; }},
        {"The \"From\" field contains a line break.", [](MailMessage& m) { m.From = "a@b.org\r\nRSET"; }},
        {"The \"Subject\" field contains a line break.", [](MailMessage& m) { m.Subject = "x\r\nBcc: y@z.org"; }},
        {"The \"UserName\" field contains a line break.", [](MailMessage& m) { m.UserName = "x\n"; }},
        {"The \"ExtraHeaders\" field contains a line break.", [](MailMessage& m) { m.ExtraHeaders = {"X: 1\r\n.\r\n"}; }},
        {"A \"RawMail\" line consists of \".\" alone.", [](MailMessage& m) { m.RawMail = {"Subject: x", "", ".", "QUIT"}; }},
        {"A \"RawMail\" line contains a line break.", [](MailMessage& m) { m.RawMail = {"Subject: x\r\n.\r\nQUIT"}; }},
        // An angle bracket or a control character would change the command
        // the address goes into.
        {"The \"SendTo\" field holds an address with a control character or an angle bracket.",
         [](MailMessage& m) { m.SendTo = "d@x.org>\tsize=1>"; }},
        {"The \"CC\" field holds an address with a control character or an angle bracket.",
         [](MailMessage& m) { m.CC = "a@x.org>"; }},
        {"The \"From\" field holds an address with a control character or an angle bracket.",
         [](MailMessage& m) { m.From = "a@x.org\x1b[2J"; }},
    };
    ScriptedSmtpPeer peer;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    for (auto& c : cases) {
        MailMessage msg = message();
        c.spoil(msg);
        try {
            smtp.SendMessage(msg);
            ADD_FAILURE() << c.what;
        } catch (const EMailError& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
        EXPECT_TRUE(smtp.Connected());
    }
    EXPECT_EQ(peer.commands(), Lines{kHelo});
    EXPECT_FALSE(smtp.Failed());

    smtp.Quit();
    smtp.Host = "mail.example.org\r\nQUIT";
    EXPECT_THROW(smtp.Connect(), ELineBreakError);
    smtp.Host = "127.0.0.1";
    smtp.UserName = "ops\r\nQUIT";
    EXPECT_THROW(smtp.Connect(), ELineBreakError);
    EXPECT_EQ(peer.connections(), 1);
}

TEST(MailSmtpQuit, QuitAndItsRefusal) {
    {
        SmtpClient smtp; // never connected: nothing happens
        EXPECT_NO_THROW(smtp.Quit());
    }
    ScriptedSmtpPeer peer("220 ready\r\n", [](const std::string& line) -> std::optional<std::string> {
        if (line == "QUIT") return "500 stay\r\n";
        return std::nullopt;
    });
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    smtp.Quit();
    EXPECT_TRUE(smtp.Failed());
    EXPECT_FALSE(smtp.Connected());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(std::get<1>(r.errors[0]), 500);
    EXPECT_EQ(r.quits, 1);
    EXPECT_TRUE(peer.waitClosed(kWellUnder));
    smtp.Quit(); // closed already: sends nothing
    EXPECT_EQ(peer.commands(), (Lines{kHelo, "QUIT"}));
}

TEST(MailSmtpFailure, PeerClosingMidReplyEndsWithFailure) {
    ScriptedSmtpPeer peer("220-partial greeting\r\n220-still going<close>");
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    const auto started = std::chrono::steady_clock::now();
    try {
        smtp.Connect();
        FAIL() << "no throw";
    } catch (const ESocketError& e) {
        EXPECT_STREQ(e.what(), "The server closed the connection.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWellUnder);
    EXPECT_TRUE(smtp.Failed());
    EXPECT_FALSE(smtp.Connected());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(std::get<0>(r.errors[0]), SmtpErrorSource::Socket);
    EXPECT_EQ(std::get<1>(r.errors[0]), ECONNRESET);
}

TEST(MailSmtpFailure, PeerThatNeverAnswersIsBoundedByTimeOut) {
    ScriptedSmtpPeer peer(ScriptedSmtpPeer::kSilent);
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.TimeOut = 300;
    const auto started = std::chrono::steady_clock::now();
    try {
        smtp.Connect();
        FAIL() << "no throw";
    } catch (const ESocketError& e) {
        EXPECT_STREQ(e.what(), "No reply from the server within 300 ms.");
    }
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, kWellUnder);
    EXPECT_FALSE(smtp.Connected());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(std::get<1>(r.errors[0]), ETIMEDOUT);
    EXPECT_TRUE(peer.waitClosed(kWellUnder));
}

TEST(MailSmtpFailure, FloodWithoutAFinalLineIsBoundedToo) {
    std::string flood;
    for (int i = 0; i < 20000; ++i) flood += "220-still greeting you\r\n";
    flood += std::string(1 << 20, 'x'); // and a line that never ends
    ScriptedSmtpPeer peer(flood);
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.TimeOut = 500;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(smtp.Connect(), ESocketError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWellUnder);
    EXPECT_TRUE(smtp.Failed());
    EXPECT_TRUE(peer.commands().empty());
}

TEST(MailSmtpFailure, NoReplyToTheDataEndIsBoundedToo) {
    ScriptedSmtpPeer peer("220 ready\r\n", [](const std::string& line) -> std::optional<std::string> {
        if (line == ".") return ScriptedSmtpPeer::kSilent;
        return std::nullopt;
    });
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.Connect();
    smtp.TimeOut = 300;
    MailMessage msg = message();
    msg.CC = "boss@example.org";
    EXPECT_THROW(smtp.SendMessage(msg), ESocketError);
    EXPECT_TRUE(smtp.Failed());
    EXPECT_EQ(withoutHelo(peer.commands()), (Lines{"MAIL FROM:<ops@example.org>", "RCPT TO:<admin@example.org>", "DATA"}));
}

TEST(MailSmtpStop, StopDuringASessionClosesItAtOnce) {
    ScriptedSmtpPeer peer("220 ready\r\n", [](const std::string& line) -> std::optional<std::string> {
        if (line == ".") return ScriptedSmtpPeer::kSilent;
        return std::nullopt;
    });
    std::stop_source job;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.TimeOut = 60000;
    smtp.SetStopToken(job.get_token());
    smtp.Connect();
    MailMessage msg = message();
    std::jthread stopper([&] {
        std::this_thread::sleep_for(200ms);
        job.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(smtp.SendMessage(msg), ESmtpStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWellUnder);
    EXPECT_TRUE(smtp.Failed());
    EXPECT_FALSE(smtp.Connected());
    EXPECT_TRUE(r.errors.empty()); // a stop is not reported as an error
    EXPECT_TRUE(peer.waitClosed(kWellUnder));
    EXPECT_NO_THROW(smtp.Quit());
}

TEST(MailSmtpStop, StopWhileWaitingForTheGreeting) {
    ScriptedSmtpPeer peer(ScriptedSmtpPeer::kSilent);
    std::stop_source job;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.TimeOut = 60000;
    smtp.SetStopToken(job.get_token());
    std::jthread stopper([&] {
        std::this_thread::sleep_for(200ms);
        job.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(smtp.Connect(), ESmtpStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWellUnder);
    EXPECT_FALSE(smtp.Connected());
    EXPECT_TRUE(peer.waitClosed(kWellUnder));
}

TEST(MailSmtpStop, WindowPumpRunsDuringWaitsAndCanCancel) {
    ScriptedSmtpPeer peer(ScriptedSmtpPeer::kSilent);
    std::stop_source dialog;
    SmtpClient smtp;
    Recorded r;
    client(smtp, peer, r);
    smtp.TimeOut = 60000;
    smtp.SetStopToken(dialog.get_token());
    std::atomic<int> pumps = 0;
    const auto caller = std::this_thread::get_id();
    smtp.ProcessMessages = [&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        if (++pumps == 5) dialog.request_stop(); // the operator presses Cancel
    };
    EXPECT_THROW(smtp.Connect(), ESmtpStopped);
    EXPECT_EQ(pumps, 5);
    EXPECT_FALSE(smtp.Connected());
}

} // namespace
} // namespace corvane
