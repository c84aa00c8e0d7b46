// A whole SMTP session against a scripted server: Connect, SendMessage and
// Quit, with the input's first byte choosing the session's shape (login or
// not, copy and blind-copy recipients, base64 text) and the rest as all the
// server says. Whatever the server says, every command the client sends is
// one line, the body never holds a lone "." line before its end, and a
// failure ends the session closed.
#include "fuzz/fuzz_input.h"
#include "fuzz/scripted_server.h"
#include "mail/mail_errors.h"
#include "mail/smtp_client.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned shape = data[0];
    const std::string script = fuzz::text(data + 1, size - 1);
    {
        SmtpClient smtp;
        fuzz::ScriptedSession session(smtp, script);
        smtp.UserName = shape & 1 ? "ops@example.org" : "";
        smtp.PassWord = "secret";
        smtp.TimeOut = 5000;
        smtp.SendProgressStep = 25;
        bool inData = false;
        smtp.OnSendTextToSocket = [&](SmtpClient&, const std::string& text) {
            if (text == "\r\n.\r\n") {
                inData = false;
                return;
            }
            fuzz::require(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0,
                          "every text sent ends with CR LF");
            fuzz::require(text.find_first_of("\r\n") == text.size() - 2, "every text sent is one line");
            if (inData) fuzz::require(text != ".\r\n", "no lone \".\" inside the body");
            if (text == "DATA\r\n") inData = true;
        };

        MailMessage msg;
        msg.UserName = "Ops";
        msg.From = "ops@example.org";
        msg.SendTo = "a@example.org, B <b@example.org>";
        if (shape & 2) msg.CC = "c@example.org";
        if (shape & 4) msg.BCC = "d@example.org";
        msg.TextEncoding = shape & 8 ? teBase64 : te8Bit;
        msg.Subject = "status";
        msg.Text = {"line one", ".", "..two", ""};
        try {
            smtp.Connect();
            if (smtp.Connected()) smtp.SendMessage(msg);
            smtp.Quit();
        } catch (const EMailError&) {
            fuzz::require(smtp.Failed() && !smtp.Connected(), "a failed session is closed");
        }
        fuzz::require(smtp.ReplyText().size() <= 64, "a reply text has at most 64 characters");
    }
    return 0;
}
