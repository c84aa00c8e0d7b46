#pragma once
// Posts a notice to a webhook over HTTP or HTTPS with libcurl: the body in
// the chosen format, certificates and names verified against the trust
// store the mail uses (SSL_CERT_FILE and SSL_CERT_DIR move it), a deadline
// for each attempt and one retry. Only http and https, no redirects.
//
// Bodies:
//  json:  {"source":"corvane","host":H,"state":"down"|"up","reason":R,
//          "time":"2026-12-13T10:00:00Z"}   (Content-Type: application/json)
//  ntfy:  the text "H is down: R" (or "H is up again: R") as the message,
//         with the headers Title, Priority (urgent for down, default for
//         up) and Tags                       (Content-Type: text/plain)
//  slack: {"text":"H is down: R (time)"}    (Content-Type: application/json)
#include <chrono>
#include <stop_token>
#include <string>

#include "monitor/alert_channels.h"
#include "monitor/alert_notice.h"
#include "monitor/channel_result.h"

namespace corvane {

inline constexpr std::chrono::seconds kWebhookAttemptDeadline{10};

// The body and its content type for `notice` in `format`.
struct WebhookBody {
    std::string contentType, body;
    std::vector<std::string> headers; // extra header lines
};
WebhookBody webhookBody(const AlertNotice& notice, WebhookFormat format);

// The notice's time as UTC, ISO 8601 ("2026-12-13T10:00:00Z").
std::string isoTime(SystemTime when);

// Posts with one retry (after a second) when the first attempt fails.
ChannelResult postWebhook(const std::string& url, WebhookFormat format, const AlertNotice& notice,
                          std::stop_token stop,
                          std::chrono::milliseconds attemptDeadline = kWebhookAttemptDeadline);

} // namespace corvane
