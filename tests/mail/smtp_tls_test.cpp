// Secure sessions against a real SMTP server (Debian's aiosmtpd) on
// loopback, with a certificate authority made by the test and trusted only
// through SSL_CERT_FILE: STARTTLS required by the server, TLS from the first
// byte, a certificate for another name, a CA nobody trusts, and a server
// that offers only AUTH PLAIN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/cli_runner.h"
#include "mail/mail_errors.h"
#include "mail/smtp_client.h"
#include "real_smtp_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"

namespace corvane {
namespace {

using test::RealSmtpServer;
using test::TempDir;
using test::ReceivedMail;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const std::string kUser = "ops@example.org";
const std::string kPassword = "tls pass 9";

// SSL_CERT_FILE for the test's own process, restored afterwards.
class TrustOnly {
public:
    explicit TrustOnly(const std::string& file) {
        if (const char* old = std::getenv("SSL_CERT_FILE")) old_ = old, had_ = true;
        ::setenv("SSL_CERT_FILE", file.c_str(), 1);
    }
    ~TrustOnly() {
        if (had_) ::setenv("SSL_CERT_FILE", old_.c_str(), 1);
        else ::unsetenv("SSL_CERT_FILE");
    }

private:
    std::string old_;
    bool had_ = false;
};

class MailSmtpTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ca_ = new test::TestCa();
        if (!ca_->ready()) return;
        good_ = ca_->issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
        other_ = ca_->issue("other", {"DNS:other.test"});
    }
    static void TearDownTestSuite() {
        delete ca_;
        ca_ = nullptr;
    }
    void SetUp() override {
        if (!ca_->ready() || good_.chain.empty() || other_.chain.empty()) GTEST_SKIP() << "openssl did not run";
    }

    static std::unique_ptr<RealSmtpServer> server(const std::string& mode, const test::ServerCertificate& cert) {
        auto s = std::make_unique<RealSmtpServer>(
            kUser, kPassword,
            std::vector<std::pair<std::string, std::string>>{
                {"FIXTURE_TLS", mode}, {"FIXTURE_CERT", cert.chain.string()}, {"FIXTURE_KEY", cert.key.string()}});
        EXPECT_TRUE(s->running()) << "aiosmtpd did not start (package python3-aiosmtpd)";
        return s;
    }

    void prepare(SmtpClient& smtp, const RealSmtpServer& s, SmtpSecurity security, const std::string& host) {
        smtp.Host = host;
        smtp.Port = std::to_string(s.port());
        smtp.Security = security;
        smtp.UserName = kUser;
        smtp.PassWord = kPassword;
        smtp.TimeOut = 10000;
        smtp.OnSendTextToSocket = [this](SmtpClient&, const std::string& t) { dialogue_ += "> " + t; };
        smtp.OnReceiveTextFromSocket = [this](SmtpClient&, const std::string& t) { dialogue_ += "< " + t; };
    }
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "dialogue:\n%s", dialogue_.c_str());
    }

    static MailMessage message() {
        MailMessage m;
        m.UserName = kUser;
        m.From = kUser;
        m.SendTo = "admin@example.org";
        m.Subject = "over tls";
        m.Text = {"secure body"};
        return m;
    }

    static test::TestCa* ca_;
    static test::ServerCertificate good_, other_;
    std::string dialogue_;
};

test::TestCa* MailSmtpTls::ca_ = nullptr;
test::ServerCertificate MailSmtpTls::good_, MailSmtpTls::other_;

TEST_F(MailSmtpTls, DeliversOverStartTlsAndTlsWithTheLoginOnlyAfterTheHandshake) {
    const TrustOnly trust(ca_->certificate().string());
    struct Case { const char* mode; SmtpSecurity security; const char* host; };
    for (const Case& c : {Case{"starttls", SmtpSecurity::StartTls, "localhost"},
                          Case{"tls", SmtpSecurity::Tls, "localhost"},
                          Case{"tls", SmtpSecurity::Tls, "127.0.0.1"}}) { // the address against an IP entry
        SCOPED_TRACE(std::string(c.mode) + " " + c.host);
        auto s = server(c.mode, good_);
        SmtpClient smtp;
        prepare(smtp, *s, c.security, c.host);
        MailMessage m = message();
        smtp.Connect();
        ASSERT_FALSE(smtp.Failed()) << smtp.ErrorText();
        EXPECT_TRUE(smtp.Secure());
        smtp.SendMessage(m);
        EXPECT_FALSE(smtp.Failed()) << smtp.ErrorText();
        smtp.Quit();

        ReceivedMail got;
        ASSERT_TRUE(s->mail(1, got, 20s));
        EXPECT_EQ(got.envelope, (Lines{"from ops@example.org", "to admin@example.org", "auth ops@example.org"}));
        EXPECT_EQ(got.text, "secure body\r\n\r\n");
        EXPECT_EQ(s->events(), (Lines{"auth LOGIN ops@example.org tls=1", "mail ops@example.org tls=1"}));
    }
}

TEST_F(MailSmtpTls, StartTlsServerRefusesAPlainLogin) {
    auto s = server("starttls", good_);
    SmtpClient smtp;
    prepare(smtp, *s, SmtpSecurity::None, "localhost");
    MailMessage m = message();
    smtp.Connect();
    ASSERT_FALSE(smtp.Failed());
    smtp.SendMessage(m);
    EXPECT_TRUE(smtp.Failed()) << "the server needs STARTTLS first";
    EXPECT_EQ(s->count(), 0);
    EXPECT_TRUE(s->events().empty()) << "no login reached the server in the clear";
}

// A certificate the client must not accept: nothing after the handshake
// reaches the server, and the reason is in words.
TEST_F(MailSmtpTls, UnacceptedCertificateIsAClearErrorAndNothingIsSent) {
    struct Case { const char* mode; SmtpSecurity security; bool otherName; std::string expected; };
    const std::vector<Case> cases{
        {"starttls", SmtpSecurity::StartTls, true, "hostname mismatch"},
        {"tls", SmtpSecurity::Tls, true, "hostname mismatch"},
        {"tls", SmtpSecurity::Tls, false, "unable to get local issuer certificate"}, // CA not trusted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.expected);
        TempDir empty;
        std::ofstream(empty / "none.pem").close();
        const TrustOnly trust(c.otherName ? ca_->certificate().string() : (empty / "none.pem").string());
        auto s = server(c.mode, c.otherName ? other_ : good_);
        SmtpClient smtp;
        prepare(smtp, *s, c.security, "localhost");
        int errors = 0;
        smtp.OnError = [&](SmtpClient&, SmtpErrorSource, int, const std::string&) { ++errors; };
        smtp.Connect();
        EXPECT_TRUE(smtp.Failed());
        EXPECT_FALSE(smtp.Connected());
        EXPECT_EQ(errors, 1);
        EXPECT_NE(smtp.ErrorText().find("No secure connection to localhost"), std::string::npos) << smtp.ErrorText();
        EXPECT_NE(smtp.ErrorText().find("certificate was not accepted: " + c.expected), std::string::npos)
            << smtp.ErrorText();
        EXPECT_EQ(dialogue_.find("AUTH"), std::string::npos);
        EXPECT_EQ(dialogue_.find("MAIL FROM"), std::string::npos);
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(s->events().empty()) << "the server saw no login and no MAIL FROM";
        EXPECT_EQ(s->count(), 0);
        dialogue_.clear();
    }
}

TEST_F(MailSmtpTls, StartTlsWantedButNotOfferedSendsNothing) {
    RealSmtpServer s(kUser, kPassword); // plain server: no STARTTLS in its EHLO
    ASSERT_TRUE(s.running());
    SmtpClient smtp;
    prepare(smtp, s, SmtpSecurity::StartTls, "localhost");
    smtp.Connect();
    EXPECT_TRUE(smtp.Failed());
    EXPECT_NE(smtp.ErrorText().find("does not offer STARTTLS"), std::string::npos) << smtp.ErrorText();
    EXPECT_EQ(dialogue_.find("AUTH"), std::string::npos);
    EXPECT_TRUE(s.events().empty());
}

TEST_F(MailSmtpTls, ServerOfferingOnlyPlainGetsAuthPlain) {
    RealSmtpServer s(kUser, kPassword, {{"FIXTURE_ONLY_PLAIN", "1"}});
    ASSERT_TRUE(s.running());
    SmtpClient smtp;
    prepare(smtp, s, SmtpSecurity::None, "127.0.0.1");
    MailMessage m = message();
    smtp.Connect();
    ASSERT_FALSE(smtp.Failed());
    smtp.SendMessage(m);
    EXPECT_FALSE(smtp.Failed()) << smtp.ReplyCode() << " " << smtp.ReplyText();
    smtp.Quit();
    EXPECT_EQ(s.events(), (Lines{"auth PLAIN ops@example.org tls=0", "mail ops@example.org tls=0"}));
    EXPECT_NE(dialogue_.find("> AUTH PLAIN ****\r\n"), std::string::npos) << "the credential never reaches an event";
    EXPECT_EQ(dialogue_.find(SmtpClient::EncodeCredential(std::string(1, '\0') + kUser + std::string(1, '\0') + kPassword)),
              std::string::npos);
}

TEST_F(MailSmtpTls, CliSendsOverStartTlsWithTheTrustStoreFromTheEnvironment) {
    auto s = server("starttls", good_);
    TempDir dir;
    std::ofstream(dir / "pw") << kPassword << "\n";
    const std::vector<std::string> args = {"mail", "--host", "localhost", "--port", std::to_string(s->port()),
                                           "--tls", "starttls", "--user", kUser, "--password-file",
                                           (dir / "pw").string(), "--to", "admin@example.org", "--subject", "cli",
                                           "--message", "over starttls"};
    auto r = test::runCli(args, {.env = {{"SSL_CERT_FILE", ca_->certificate().string()}}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Reply:OK Code:250\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(s->events(), (Lines{"auth LOGIN ops@example.org tls=1", "mail ops@example.org tls=1"}));

    // Without the test's CA in the trust store the same command refuses.
    std::ofstream(dir / "none.pem").close();
    r = test::runCli(args,
                     {.env = {{"SSL_CERT_FILE", (dir / "none.pem").string()}, {"SSL_CERT_DIR", dir.path().string()}}});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.printed().find("certificate was not accepted"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(s->count(), 1);

    std::vector<std::string> bad = args;
    bad[6] = "ssl";
    r = test::runCli(bad);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.printed().find("--tls takes none, starttls or tls"), std::string::npos) << r.out << r.err;
}

// A TLS server that, once the handshake is done, sends session tickets
// without end and never a byte of data: the client's reads never wait.
class TicketFlood {
public:
    explicit TicketFlood(const test::ServerCertificate& cert) {
        ::signal(SIGPIPE, SIG_IGN); // the client hangs up while tickets still go out
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION);
        SSL_CTX_set_num_tickets(ctx_, 0);
        SSL_CTX_use_certificate_chain_file(ctx_, cert.chain.c_str());
        SSL_CTX_use_PrivateKey_file(ctx_, cert.key.c_str(), SSL_FILETYPE_PEM);
        thread_ = std::thread([this] { serve(); });
    }
    ~TicketFlood() {
        done_ = true;
        if (peer_ >= 0) ::shutdown(peer_, SHUT_RDWR);
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
        SSL_CTX_free(ctx_);
    }
    int port() const { return port_; }
    long tickets() const { return tickets_; }

private:
    void serve() {
        peer_ = ::accept(listener_, nullptr, nullptr);
        if (peer_ < 0) return;
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, peer_);
        if (SSL_accept(ssl) == 1)
            while (!done_ && SSL_new_session_ticket(ssl) == 1 && SSL_do_handshake(ssl) == 1) ++tickets_;
        SSL_free(ssl);
    }
    int listener_ = -1, port_ = 0;
    std::atomic<int> peer_{-1};
    SSL_CTX* ctx_ = nullptr;
    std::atomic<bool> done_{false};
    std::atomic<long> tickets_{0};
    std::thread thread_;
};

// The flood with a client slowed down between its reads (its window pump
// sleeps): the reply deadline ends the greeting's wait, and in a second
// session a stop request ends it, each long before the flood would.
TEST_F(MailSmtpTls, RecordFloodEndsAtTheReplyDeadlineAndAtAStop) {
    const TrustOnly trust(ca_->certificate().string());
    for (const bool byStop : {false, true}) {
        SCOPED_TRACE(byStop ? "stop" : "deadline");
        TicketFlood flood(good_);
        SmtpClient smtp;
        smtp.Host = "127.0.0.1";
        smtp.Port = std::to_string(flood.port());
        smtp.Security = SmtpSecurity::Tls;
        smtp.TimeOut = byStop ? 60000 : 1000; // the stop comes long before 60 s
        std::stop_source stop;
        smtp.SetStopToken(stop.get_token());
        int passes = 0;
        smtp.ProcessMessages = [&] {
            std::this_thread::sleep_for(1ms);
            if (byStop && ++passes == 100) stop.request_stop();
        };
        const auto start = std::chrono::steady_clock::now();
        if (byStop) {
            EXPECT_THROW(smtp.Connect(), ESmtpStopped);
        } else {
            EXPECT_THROW(smtp.Connect(), ESocketError);
            EXPECT_TRUE(smtp.Failed());
            EXPECT_EQ(smtp.ErrorText(), "No reply from the server within 1000 ms.");
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, 15s) << "the flood ran on";
        EXPECT_GT(flood.tickets(), 0) << "the server sent its records";
        EXPECT_FALSE(smtp.Connected());
    }
}

} // namespace
} // namespace corvane
