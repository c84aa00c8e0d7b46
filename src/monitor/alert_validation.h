#pragma once
// What an alert configuration must hold beyond its required boxes before
// it is stored (the options dialog's OK, `corvane-cli alert set`) and
// again before its mail is sent: addresses a server would take, a port
// number, a host without blanks, one-line subject and message, a known
// security choice. The first problem is named with its field.
#include <optional>
#include <string>

namespace corvane {

struct AlertConfiguration;

enum class AlertField { Failure, SmtpHost, SmtpPort, UserId, SendTo, Subject, Message, Security };

struct AlertFieldProblem {
    AlertField field;
    std::string text; // "Send To: the address holds ">", which no plain address has"
};

// Checks the fields in the dialog's order; blank fields pass here (the
// required-box check names them). Only what is filled in is judged.
std::optional<AlertFieldProblem> alertFieldProblem(const AlertConfiguration& c);

// The label of a field as the dialog shows it ("Send To").
const char* alertFieldLabel(AlertField field);

} // namespace corvane
