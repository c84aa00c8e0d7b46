#pragma once
// How the SMTP client protects its session: not at all (the plain session,
// the default), STARTTLS after the first EHLO, or TLS from the first byte.
// The names below are what settings and the command line store and take.
#include <optional>
#include <string_view>

namespace corvane {

enum class SmtpSecurity { None, StartTls, Tls };

// "none", "starttls", "tls".
constexpr std::string_view securityName(SmtpSecurity s) {
    switch (s) {
    case SmtpSecurity::StartTls: return "starttls";
    case SmtpSecurity::Tls: return "tls";
    default: return "none";
    }
}

// The choice a stored or typed name stands for; the empty text (a value
// never stored) is None. Any other text is no choice at all, so a
// mistyped setting never quietly falls back to a plain session.
constexpr std::optional<SmtpSecurity> parseSecurity(std::string_view name) {
    if (name.empty() || name == "none") return SmtpSecurity::None;
    if (name == "starttls") return SmtpSecurity::StartTls;
    if (name == "tls") return SmtpSecurity::Tls;
    return std::nullopt;
}

} // namespace corvane
