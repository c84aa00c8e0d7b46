#include "alert_validation.h"

#include "mail/mail_util.h"
#include "mail/mailbox_check.h"
#include "mail/smtp_security.h"
#include "monitor/alert_channels.h"
#include "probes/address.h"

namespace corvane {

namespace {

bool digitsOnly(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Blanks round a typed number are as the masked boxes leave them.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

AlertProblem problem(AlertBox box, const std::string& why) {
    return {box, false, why, std::string(alertBoxLabel(box)) + ": " + why};
}

} // namespace

bool blankBox(const std::string& text) { return trimBlanks(text).empty(); }

bool holdsControl(const std::string& text, bool tabAllowed) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(tabAllowed && c == '\t')) || u == 0x7f) return true;
    }
    return false;
}

const char* alertBoxLabel(AlertBox box) {
    switch (box) {
    case AlertBox::Failure: return "Failure";
    case AlertBox::SmtpHost: return "Smtp Host";
    case AlertBox::SmtpPort: return "Smtp Port";
    case AlertBox::UserId: return "UserID";
    case AlertBox::SendTo: return "Send To";
    case AlertBox::Subject: return "Subject";
    case AlertBox::Message: return "Message";
    case AlertBox::Security: return "Security";
    case AlertBox::Webhook: return "Webhook";
    case AlertBox::Program: return "Program";
    }
    return "";
}

std::optional<AlertProblem> alertFieldProblem(const AlertConfiguration& c) {
    const std::string failure = trimmed(c.failure);
    if (!failure.empty() && (!digitsOnly(failure) || failure.size() > 4))
        return problem(AlertBox::Failure, "the threshold is a whole number of up to four digits");
    if (!blankBox(c.smtpHost)) {
        for (char ch : trimmed(c.smtpHost))
            if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f)
                return problem(AlertBox::SmtpHost, "the server name holds a blank or a control character");
    }
    const std::string port = trimmed(c.smtpPort);
    if (!port.empty() && (!digitsOnly(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535))
        return problem(AlertBox::SmtpPort, "the port is a number from 1 to 65535");
    if (!blankBox(c.userId)) {
        if (HasLineBreak(c.userId)) return problem(AlertBox::UserId, "the address holds a line break");
        if (auto why = mailboxProblem(ExtractAddress(c.userId))) return problem(AlertBox::UserId, *why);
    }
    if (!blankBox(c.sendTo))
        if (auto why = mailboxListProblem(c.sendTo)) return problem(AlertBox::SendTo, *why);
    if (holdsControl(c.subject, true))
        return problem(AlertBox::Subject, "the subject is one line without control characters");
    if (holdsControl(c.message, true))
        return problem(AlertBox::Message, "the message is one line without control characters");
    if (!parseSecurity(c.security)) return problem(AlertBox::Security, "the security is none, starttls or tls");
    return std::nullopt;
}

std::optional<AlertProblem> alertGroupProblem(const AlertGroupValues& v) {
    if (v.webhook)
        if (auto why = webhookProblem(*v.webhook)) return problem(AlertBox::Webhook, *why);
    if (v.program)
        if (auto why = commandProblem(*v.program)) return problem(AlertBox::Program, *why);
    if (!v.mail) return std::nullopt;
    const AlertConfiguration& c = *v.mail;
    const std::pair<AlertBox, const std::string*> required[] = {
        {AlertBox::Failure, &c.failure}, {AlertBox::SmtpHost, &c.smtpHost}, {AlertBox::SmtpPort, &c.smtpPort},
        {AlertBox::UserId, &c.userId},   {AlertBox::SendTo, &c.sendTo},     {AlertBox::Subject, &c.subject},
        {AlertBox::Message, &c.message}};
    for (const auto& [box, text] : required)
        if (blankBox(*text)) return AlertProblem{box, true, {}, std::string(alertBoxLabel(box)) + " is blank"};
    return alertFieldProblem(c);
}

} // namespace corvane
