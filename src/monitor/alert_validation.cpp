#include "alert_validation.h"

#include "mail/mail_util.h"
#include "mail/mailbox_check.h"
#include "mail/smtp_security.h"
#include "monitor/alert_settings.h"

namespace corvane {

namespace {

bool hasControl(const std::string& s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) return true;
    }
    return false;
}

bool digitsOnly(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Blanks round a typed number are as the masked boxes leave them.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

const char* alertFieldLabel(AlertField field) {
    switch (field) {
    case AlertField::Failure: return "Failure";
    case AlertField::SmtpHost: return "Smtp Host";
    case AlertField::SmtpPort: return "Smtp Port";
    case AlertField::UserId: return "UserID";
    case AlertField::SendTo: return "Send To";
    case AlertField::Subject: return "Subject";
    case AlertField::Message: return "Message";
    case AlertField::Security: return "Security";
    }
    return "";
}

std::optional<AlertFieldProblem> alertFieldProblem(const AlertConfiguration& c) {
    auto problem = [](AlertField f, const std::string& why) {
        return AlertFieldProblem{f, std::string(alertFieldLabel(f)) + ": " + why};
    };
    const std::string failure = trimmed(c.failure);
    if (!failure.empty() && (!digitsOnly(failure) || failure.size() > 4))
        return problem(AlertField::Failure, "the threshold is a whole number of up to four digits");
    if (!HostAlertSettings::blank(c.smtpHost)) {
        for (char ch : trimmed(c.smtpHost))
            if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f)
                return problem(AlertField::SmtpHost, "the server name holds a blank or a control character");
    }
    const std::string port = trimmed(c.smtpPort);
    if (!port.empty() && (!digitsOnly(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535))
        return problem(AlertField::SmtpPort, "the port is a number from 1 to 65535");
    if (!HostAlertSettings::blank(c.userId)) {
        if (HasLineBreak(c.userId)) return problem(AlertField::UserId, "the address holds a line break");
        if (auto why = mailboxProblem(ExtractAddress(c.userId))) return problem(AlertField::UserId, *why);
    }
    if (!HostAlertSettings::blank(c.sendTo))
        if (auto why = mailboxListProblem(c.sendTo)) return problem(AlertField::SendTo, *why);
    if (hasControl(c.subject)) return problem(AlertField::Subject, "the subject is one line without control characters");
    if (hasControl(c.message)) return problem(AlertField::Message, "the message is one line without control characters");
    if (!parseSecurity(c.security)) return problem(AlertField::Security, "the security is none, starttls or tls");
    return std::nullopt;
}

} // namespace corvane
