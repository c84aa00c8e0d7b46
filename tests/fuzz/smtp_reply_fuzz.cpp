// The SMTP client's reply reader: the input is everything the server says
// during Connect (greeting, EHLO or HELO, AUTH LOGIN), in any shape: lines
// split or joined, continuation lines, missing line ends, an early close.
// Whatever it reads, the reply code and text stay within their bounds and
// the session ends without hanging.
#include "fuzz/fuzz_input.h"
#include "fuzz/scripted_server.h"
#include "mail/mail_errors.h"
#include "mail/smtp_client.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    {
        SmtpClient smtp;
        fuzz::ScriptedSession session(smtp, input);
        smtp.UserName = "ops";
        smtp.PassWord = "secret";
        smtp.TimeOut = 5000;
        int replies = 0;
        smtp.OnReceiveTextFromSocket = [&](SmtpClient&, const std::string& line) {
            ++replies;
            fuzz::require(!line.empty() && line.back() == '\n', "a reply line ends with its line feed");
            fuzz::require(line.find('\n') == line.size() - 1, "one reply line at a time");
        };
        try {
            smtp.Connect();
        } catch (const EMailError&) {
            fuzz::require(smtp.Failed() && !smtp.Connected(), "a failed session is closed");
        }
        fuzz::require(smtp.ReplyCode().size() <= 3, "a reply code has at most three characters");
        fuzz::require(smtp.ReplyText().size() <= 64, "a reply text has at most 64 characters");
        if (replies == 0) fuzz::require(smtp.Failed(), "no reply, no session");
    }
    return 0;
}
