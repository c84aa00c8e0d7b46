#pragma once
// Sending one alert mail through one alert configuration. The monitor's
// pass runner calls it and is blocked for the whole SMTP session; a stop
// request closes the session at once.
#include <stop_token>
#include <string>

namespace corvane {

struct AlertMail {
    std::string smtpHost;
    std::string smtpPort;
    std::string userId;   // login name, sender address and sender name
    std::string password; // the real password, never logged or shown
    std::string sendTo;
    std::string subject;  // complete, with the date, time and host prefix
    std::string message;  // the one body line
    std::string security; // "none" (or empty), "starttls" or "tls"
};

struct AlertMailResult {
    enum Kind {
        Sent,
        NotConnected, // Connect left Failed set (server not reached, no secure
                      // session, greeting or HELO refused): nothing sent; the
                      // reason is in replyText
        Error,        // composing failed, the session failed or the server refused a
                      // step of the transaction (MAIL FROM, RCPT TO, DATA): reported with replyText
        Stopped,      // the session was closed for a stop request
    } kind = Sent;
    std::string replyText; // the server's last reply text after its code, or the
                           // reason in words when no reply tells it
};

class AlertMailer {
public:
    virtual ~AlertMailer() = default;
    virtual AlertMailResult send(const AlertMail& mail, std::stop_token stop) = 0;
};

} // namespace corvane
