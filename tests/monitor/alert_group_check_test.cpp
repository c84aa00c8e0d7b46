// The one check of a host's alert group, as the options dialog and
// `corvane-cli alert` show it: which box, the words, blanks before the rest.
#include <gtest/gtest.h>

#include <functional>

#include "monitor/alert_validation.h"

namespace corvane {
namespace {

AlertConfiguration wellFormed() {
    AlertConfiguration c;
    c.failure = "3";
    c.smtpHost = "127.0.0.1";
    c.smtpPort = "25";
    c.userId = "ops@corvane.test";
    c.sendTo = "admin@corvane.test";
    c.subject = "down";
    c.message = "host down";
    return c;
}

AlertGroupValues mail(const std::function<void(AlertConfiguration&)>& change) {
    AlertConfiguration c = wellFormed();
    change(c);
    return {.mail = c};
}

TEST(AlertGroupCheck, FirstProblemWithItsBoxAndWords) {
    struct Case {
        const char* name;
        AlertGroupValues values;
        std::optional<AlertBox> box; // nullopt: no problem
        bool blank;
        std::string text;
    };
    const Case cases[] = {
        {"nothing to check", {}, std::nullopt, false, ""},
        {"a well-formed mail", mail([](auto&) {}), std::nullopt, false, ""},
        {"no password", mail([](auto& c) { c.password.clear(); }), std::nullopt, false, ""},
        {"a number with blanks round it", mail([](auto& c) { c.failure = " 7 "; }), std::nullopt, false, ""},
        {"a tab in the subject", mail([](auto& c) { c.subject = "a\tb"; }), std::nullopt, false, ""},
        {"a chosen security", mail([](auto& c) { c.security = "starttls"; }), std::nullopt, false, ""},
        {"empty threshold", mail([](auto& c) { c.failure.clear(); }), AlertBox::Failure, true, "Failure is blank"},
        {"blanks and control characters only", mail([](auto& c) { c.smtpHost = " \t\x01 "; }), AlertBox::SmtpHost,
         true, "Smtp Host is blank"},
        {"the dialog's order: Subject before Message",
         mail([](auto& c) { c.subject = " "; c.message.clear(); }), AlertBox::Subject, true, "Subject is blank"},
        {"a blank box before a refused one", mail([](auto& c) { c.failure = "x"; c.sendTo.clear(); }),
         AlertBox::SendTo, true, "Send To is blank"},
        {"threshold of five digits", mail([](auto& c) { c.failure = "12345"; }), AlertBox::Failure, false,
         "Failure: the threshold is a whole number of up to four digits"},
        {"server name with a blank", mail([](auto& c) { c.smtpHost = "mail host"; }), AlertBox::SmtpHost, false,
         "Smtp Host: the server name holds a blank or a control character"},
        {"port out of range", mail([](auto& c) { c.smtpPort = "70000"; }), AlertBox::SmtpPort, false,
         "Smtp Port: the port is a number from 1 to 65535"},
        {"sender with a line break", mail([](auto& c) { c.userId = "ops@corvane.test\r\nRSET"; }), AlertBox::UserId,
         false, "UserID: the address holds a line break"},
        {"recipient a server would refuse", mail([](auto& c) { c.sendTo = "x>y@d.test"; }), AlertBox::SendTo, false,
         "Send To: the address holds \">\", which no plain address has"},
        {"message of two lines", mail([](auto& c) { c.message = "one\ntwo"; }), AlertBox::Message, false,
         "Message: the message is one line without control characters"},
        {"unknown security", mail([](auto& c) { c.security = "ssl"; }), AlertBox::Security, false,
         "Security: the security is none, starttls or tls"},
        {"webhook not over http", {.webhook = "ftp://example.org/"}, AlertBox::Webhook, false,
         "Webhook: the webhook is an http:// or https:// URL"},
        {"a webhook asked for is checked even when blank", {.webhook = " "}, AlertBox::Webhook, false,
         "Webhook: the webhook is an http:// or https:// URL"},
        {"webhook without a server", {.webhook = "https:///x"}, AlertBox::Webhook, false,
         "Webhook: the webhook URL names no server"},
        {"program without a name", {.program = std::vector<std::string>{""}}, AlertBox::Program, false,
         "Program: the command names no program"},
        {"argument with a control character", {.program = std::vector<std::string>{"/bin/true", "a\x01"}},
         AlertBox::Program, false, "Program: a command argument holds a control character"},
        {"a good webhook and program", {.webhook = "https://ntfy.example.org/ops",
                                        .program = std::vector<std::string>{"/usr/local/bin/page", "on call"}},
         std::nullopt, false, ""},
        {"the channels before the mail",
         {.mail = AlertConfiguration{}, .webhook = "file:///etc/passwd"}, AlertBox::Webhook, false,
         "Webhook: the webhook is an http:// or https:// URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = alertGroupProblem(c.values);
        ASSERT_EQ(problem.has_value(), c.box.has_value()) << (problem ? problem->text : "");
        if (!problem) continue;
        EXPECT_EQ(problem->box, *c.box);
        EXPECT_EQ(problem->blank, c.blank);
        EXPECT_EQ(problem->text, c.text);
        // The reason alone is the text without its box's label.
        if (!c.blank) {
            EXPECT_EQ(std::string(alertBoxLabel(problem->box)) + ": " + problem->reason, c.text);
        }
    }
}

// One rule for a blank box: blanks and control characters only. Other
// characters, a no-break space among them, fill a box.
TEST(AlertGroupCheck, BlankIsBlanksAndControlCharactersOnly) {
    for (const char* blank : {"", " ", "\t", " \r\n ", "\x01\x1f"}) EXPECT_TRUE(blankBox(blank)) << blank;
    for (const char* filled : {"a", " a ", "\xc2\xa0", "-"}) EXPECT_FALSE(blankBox(filled)) << filled;
}

} // namespace
} // namespace corvane
