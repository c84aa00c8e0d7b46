#pragma once
// The one check of a host's alert group, for the host options dialog's OK
// and test button and for `corvane-cli alert`: the required boxes of a mail
// configuration (one rule for a blank box), what a server would refuse in
// the filled ones, the webhook URL and the program line. The answer is the
// first problem with its box; each front end only shows it, in its words
// for the box. The mail is checked again before it is sent.
#include <optional>
#include <string>
#include <vector>

#include "monitor/alert_settings.h"

namespace corvane {

// A box is blank when it holds nothing but blanks and control characters.
// A mail configuration is on while its UserID is not blank.
bool blankBox(const std::string& text);

// Whether `text` holds a control character; a tab counts unless `tabAllowed`.
bool holdsControl(const std::string& text, bool tabAllowed);

enum class AlertBox { Failure, SmtpHost, SmtpPort, UserId, SendTo, Subject, Message, Security, Webhook, Program };

// The label of a box as the dialog shows it ("Send To").
const char* alertBoxLabel(AlertBox box);

struct AlertProblem {
    AlertBox box;
    bool blank = false; // a required box is blank
    std::string reason; // "the address holds ..."; empty for a blank box
    std::string text;   // "Send To: the address holds ...", "Smtp Host is blank"
};

// The parts of the alert group to check; a part that is not there is off.
struct AlertGroupValues {
    std::optional<AlertConfiguration> mail = {};          // a mail configuration that is on, as typed
    std::optional<std::string> webhook = {};              // the webhook URL to store
    std::optional<std::vector<std::string>> program = {}; // the program and its arguments to store
};

// The webhook, then the program, then the mail's first blank required box
// in the dialog's order (the password may be empty), then its first filled
// box a server would refuse; nullopt when all is well.
std::optional<AlertProblem> alertGroupProblem(const AlertGroupValues& values);

// The filled boxes of a mail alone, as a server would judge them; blank
// ones pass. The sending side checks a mail with it before the session.
std::optional<AlertProblem> alertFieldProblem(const AlertConfiguration& c);

} // namespace corvane
