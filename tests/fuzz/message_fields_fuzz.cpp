// The message composer's field checks: the input is cut at NUL bytes into
// the header fields, one body text and one extra header line, and its first
// byte picks the text encoding and priority. A field that could start a new
// header or command is refused; whatever is composed has no line break
// inside a line, no line past 998 octets and no lone "." line that would
// end the data early.
#include "fuzz/fuzz_input.h"
#include "mail/mail_errors.h"
#include "mail/mail_util.h"
#include "mail/mail_message.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned shape = data[0];
    const auto f = fuzz::fields(fuzz::text(data + 1, size - 1), 13);

    MailMessage msg;
    msg.TextEncoding = shape & 1 ? teBase64 : te8Bit;
    msg.Priority = static_cast<TPriority>((shape >> 1) % 5);
    msg.UserName = f[0];
    msg.From = f[1];
    msg.ReplyTo = f[2];
    msg.InReplyTo = f[3];
    msg.SendTo = f[4];
    msg.CC = f[5];
    msg.BCC = f[6];
    msg.Date = f[7];
    msg.Subject = f[8];
    msg.XMailer = f[9];
    msg.CharSet = f[10].empty() ? "ISO-8859-1" : f[10];
    if (!f[11].empty()) msg.ExtraHeaders.push_back(f[11]);
    msg.Text = {f[12]};

    bool headerBreak = false;
    for (size_t i = 0; i <= 11; ++i)
        if (HasLineBreak(f[i])) headerBreak = true;

    try {
        msg.FillRawMail();
    } catch (const ELineBreakError&) {
        fuzz::require(msg.RawMail.empty(), "a refused message composes nothing");
        return 0;
    } catch (const EMoxMsgError& e) {
        // An incomplete sender, or a header line past 998 octets with no
        // blank to fold it at: refused before anything is sent.
        const bool unfoldable = std::string(e.what()).find("998 octets") != std::string::npos;
        fuzz::require(msg.From.find('@') == std::string::npos || unfoldable,
                      "only an incomplete sender or an unfoldable header line is refused so");
        return 0;
    }
    fuzz::require(!headerBreak, "a header field with a line break is refused");
    fuzz::require(msg.From.find('@') != std::string::npos, "a sender without \"@\" is refused");
    for (const std::string& line : msg.RawMail) {
        fuzz::require(!HasLineBreak(line), "no line break inside a composed line");
        fuzz::require(line != ".", "no lone \".\" line in a composed message");
        fuzz::require(line.size() <= 998, "no composed line longer than 998 octets");
    }
    return 0;
}
