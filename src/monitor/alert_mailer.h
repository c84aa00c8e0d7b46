#pragma once
// Sending one alert mail through one alert configuration. The monitor's
// pass runner calls it and is blocked for the whole SMTP session; a stop
// request closes the session at once.
#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>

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
    std::uint32_t timeoutMs = 60000; // for each server reply
};

struct AlertMailResult {
    enum Kind {
        Sent,
        NotConnected, // Connect left Failed set (server not reached, no secure
                      // session, greeting or HELO refused): nothing sent; the
                      // reason is in replyText
        Error,        // an unknown security choice, composing failed or the
                      // session failed: reported with replyText
        Stopped,      // the session was closed for a stop request
        Refused,      // the server refused a step of the transaction (MAIL FROM,
                      // RCPT TO, DATA): replyText is its reply text
    } kind = Sent;
    std::string replyText; // why the mail did not go out: the reason in words
                           // when no server reply tells it, else the raised
                           // error's text, else the server's reply text

    // What a front end that shows the session needs besides: the server's
    // last reply before QUIT (to the mail when it was sent or refused, to
    // the refused greeting or HELO when not connected), whether replyText is
    // the session's reason in words rather than a reply, and why QUIT
    // failed after the mail was handled (the mail stands).
    std::string serverCode;
    std::string serverText;
    bool reasonInWords = false;
    std::string quitFailure;

    AlertMailResult() = default;
    AlertMailResult(Kind k, std::string text) : kind(k), replyText(std::move(text)) {}
};

class AlertMailer {
public:
    virtual ~AlertMailer() = default;
    virtual AlertMailResult send(const AlertMail& mail, std::stop_token stop) = 0;
};

} // namespace corvane
