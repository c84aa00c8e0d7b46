#pragma once
// How the SMTP client protects its session: not at all (the plain session,
// the default), STARTTLS after the first EHLO, or TLS from the first byte.
// The names below are what settings and the command line store and take.
#include <optional>
#include <string_view>

namespace corvane {

enum class TSmtpSecurity { None, StartTls, Tls };

// "none", "starttls", "tls".
constexpr std::string_view securityName(TSmtpSecurity s) {
    switch (s) {
    case TSmtpSecurity::StartTls: return "starttls";
    case TSmtpSecurity::Tls: return "tls";
    default: return "none";
    }
}

// The choice a stored or typed name stands for; the empty text (a value
// never stored) is None. Any other text is no choice at all, so a
// mistyped setting never quietly falls back to a plain session.
constexpr std::optional<TSmtpSecurity> parseSecurity(std::string_view name) {
    if (name.empty() || name == "none") return TSmtpSecurity::None;
    if (name == "starttls") return TSmtpSecurity::StartTls;
    if (name == "tls") return TSmtpSecurity::Tls;
    return std::nullopt;
}

} // namespace corvane
