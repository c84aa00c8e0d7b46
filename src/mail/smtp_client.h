#pragma once
// SmtpClient: a blocking SMTP client with optional AUTH LOGIN (AUTH PLAIN
// where the server offers PLAIN and not LOGIN), over a plain session,
// STARTTLS or TLS from the first byte. It runs on the thread that calls it
// and blocks that thread on the socket.
//
//   SmtpClient smtp;
//   smtp.Host = "mail.example.org";   smtp.Port = "587";
//   smtp.Security = SmtpSecurity::StartTls;
//   smtp.UserName = "ops@example.org"; smtp.PassWord = password;
//   smtp.SetStopToken(jobStop);       // a stop closes the session at once
//   smtp.Connect();                   // never throws for an unreachable server
//   if (!smtp.Failed()) {
//       smtp.SendMessage(msg);        // one transaction per recipient group
//       smtp.Quit();
//   }
//   // smtp.Failed(), smtp.ReplyCode(), smtp.ReplyText() tell the outcome
//
// Outcomes:
//  - An unreachable server (lookup or connect failure): Connect returns with
//    Failed() true; no exception, no OnError. ErrorText() says why.
//  - No secure session (TLS asked for, but the handshake fails, the
//    certificate or its name is not accepted, or the server does not offer
//    or refuses STARTTLS): Connect returns with Failed() true, the
//    connection closed before any login or mail command, OnError, and
//    ErrorText() says why.
//  - A server that refuses a step (greeting, HELO, MAIL FROM, RCPT TO, DATA,
//    end of data, RSET, QUIT): Failed() true, the connection closed, OnError
//    with the reply code; ReplyCode()/ReplyText() hold that reply.
//  - Every reply is awaited for at most TimeOut milliseconds in all, however
//    the server sends it (continuation lines, short lines, a byte at a time).
//  - The connection failing once open (the server closes it, no complete
//    reply within TimeOut milliseconds, a send or receive error): Failed()
//    true, the connection closed, OnError (source Socket), then ESocketError
//    leaves the call. A failure while body lines are sent only fails that
//    transaction.
//  - A stop request on the token: the connection is closed at once without
//    QUIT, Failed() true, nothing through OnError, and ESmtpStopped leaves
//    the call (Quit() with the stop already requested just closes).
//  - Misuse: EMoxSMTPError "Not connected.", "\"From\" field not
//    specified.", "\"SendTo\" field not specified."; the composition errors
//    of MailMessage; ELineBreakError for a line break in Host, UserName or an
//    address.
//    All are thrown before anything is sent.
// Every exception derives from EMailError (a std::runtime_error). The user
// name and password never appear in an exception, an event text or a log.
//
// Threads: one instance serves one thread at a time. On a worker leave
// ProcessMessages empty. A window driving the client from its own thread
// sets ProcessMessages: it then runs between steps and every 50 ms while a
// step waits, and the window may request the stop from inside it (that is
// how a Cancel button ends the session). It must not call this client.
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "mail_message.h"
#include "smtp_security.h"
#include "smtp_socket.h"

namespace corvane {

// Who reported a failure through OnError.
enum class SmtpErrorSource {
    Client, // a reply check failed: Error is the reply code, Msg the reply text
    Socket, // the connection failed: Error is the system error number
            // (ECONNRESET when the server closed, ETIMEDOUT for no reply),
            // Msg describes it
};

// The Error value of OnError when the reply code is not a number (no reply
// yet, or a reply line shorter than three digits).
inline constexpr int kNoReplyCode = -1;

class SmtpClient {
public:
    SmtpClient() = default;
    ~SmtpClient(); // closes the connection without QUIT and without events
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Settings.
    std::string Port = "25";   // decimal 0-65535; anything else means 25
    std::string Host;          // dotted IPv4 address (no lookup) or host name
    std::string UserName;      // AUTH LOGIN user; empty: no AUTH
    std::string PassWord;      // AUTH LOGIN password
    SmtpSecurity Security = SmtpSecurity::None;
    std::uint16_t SendProgressStep = 10; // percent between progress events
    std::uint32_t TimeOut = 60000;       // ms for each reply and each send

    // The stop request of the calling job. Every socket wait watches it.
    void SetStopToken(std::stop_token stop) { stop_ = std::move(stop); }

    // Optional pump for a window's thread; see above.
    std::function<void()> ProcessMessages;

    // State.
    bool Failed() const { return failed_; }      // cleared only by Connect
    bool Connected() const { return connected_; }
    const std::string& ReplyCode() const { return replyCode_; } // "250"
    const std::string& ReplyText() const { return replyText_; } // text after the code, at most 64 characters
    // Why the session failed when no server reply tells it, in words
    // ("Cannot connect to ...", "No secure connection to ...", "No reply
    // from the server within ..."); empty while nothing failed and when the
    // server refused a step (ReplyCode and ReplyText tell that). Cleared by
    // Connect.
    const std::string& ErrorText() const { return errorText_; }
    // The session runs over TLS now.
    bool Secure() const { return socket_.secure(); }

    // Events; all optional. Sender is this client.
    std::function<void(SmtpClient&)> OnConnect;    // connection open, Connected() true
    std::function<void(SmtpClient&)> OnQuit;       // connection closed, Connected() false
    std::function<void(SmtpClient&, SmtpErrorSource source, int error, const std::string& msg)> OnError;
    std::function<void(SmtpClient&)> OnBeforeSend; // before the transactions of SendMessage
    std::function<void(SmtpClient&)> OnAfterSend;  // after them
    std::function<void(SmtpClient&, std::uint16_t percent)> OnSendProgress;
    std::function<void(SmtpClient&)> OnLookup;     // a host name is being looked up
    std::function<void(SmtpClient&)> OnConnecting; // the TCP connect starts
    // Every text sent, line end included; the credential lines of AUTH
    // LOGIN appear as "****\r\n".
    std::function<void(SmtpClient&, const std::string&)> OnSendTextToSocket;
    // The last line of every complete reply, line end included.
    std::function<void(SmtpClient&, const std::string&)> OnReceiveTextFromSocket;

    // Opens the connection (with Security Tls: the TLS handshake first),
    // reads the greeting (220), greets (250) and, when UserName is set, logs
    // in. Without a user name and without STARTTLS the greeting is "HELO";
    // otherwise it is "EHLO", falling back to "HELO" when the server refuses
    // EHLO (not with STARTTLS), because servers take AUTH only after EHLO.
    // With StartTls: EHLO, STARTTLS (220), the handshake, EHLO again.
    // The login is AUTH PLAIN when the server's EHLO offers PLAIN and not
    // LOGIN, else AUTH LOGIN. The login's own replies are not checked: a
    // server without AUTH may still take the mail. Must not be called while
    // Connected().
    void Connect();

    // Sends `msg` (composed first when its RawMail is empty; Date is set to
    // now every time) in one transaction per non-empty recipient group:
    // SendTo, CC, BCC. Returns true once the groups have been handled;
    // whether the server took the mail is told by Failed() and the reply.
    // After a failed transaction the later groups send nothing.
    bool SendMessage(MailMessage& msg);

    // When Connected(): QUIT, expects 221, and closes in every case.
    void Quit();

    // The base64 form of the whole credential, without line breaks.
    static std::string EncodeCredential(const std::string& s);
    // The HELO/EHLO argument for the local host name and the server Host:
    // "[" + local + "]" for a dotted local name; local + "." + host for a
    // local name without "." when host is a name; else the local name.
    static std::string HeloArgument(const std::string& localName, const std::string& host);
    // The port a Port text stands for: a whole decimal number 0-65535, else 25.
    static std::uint16_t PortNumber(const std::string& text);

private:
    IoContext context() const;
    std::string ReadReply();
    // `shown`, when set, is what OnSendTextToSocket sees instead of s
    // (credentials never reach an event).
    void SendText(const std::string& s, const char* shown = nullptr);
    bool Check(const char* expected);
    void Fail();
    void Fail(SmtpErrorSource source, int error, const std::string& msg);
    // Fails the session for a reason that is not a server reply.
    void FailWith(const std::string& why);
    bool StartTls();
    void Login();
    void closeSession();
    [[noreturn]] void socketFailure(IoStatus status, int error);
    bool SendTransaction(const std::string& fromAddress, const std::vector<std::string>& recipients,
                         const std::vector<std::string>& lines);
    void progress(std::uint16_t percent);
    void pump();

    SmtpSocket socket_;
    std::stop_token stop_;
    std::string received_; // bytes after the last complete reply line
    bool failed_ = false;
    bool connected_ = false;
    std::string replyCode_;
    std::string replyText_;
    std::vector<std::string> replyLines_; // every line of the last reply, bounded
    std::vector<std::string> extensions_; // the lines of the last EHLO answer
    std::string errorText_;
    std::uint16_t lastPercent_ = 0; // never reset
};

} // namespace corvane
