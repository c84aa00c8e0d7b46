#pragma once
// MailMessage: one outgoing mail message. FillRawMail composes its raw form
// (RFC 822 headers with MIME, 8-bit or base64 text, multipart attachments)
// into RawMail, one line per item without line ends, ready for SmtpClient.
//
//   MailMessage msg;
//   msg.UserName = "ops@example.org";        // display name of the sender
//   msg.From = "ops@example.org";
//   msg.SendTo = "a@example.org, b@example.org";
//   msg.Subject = "server error";
//   msg.Text = {"host 10.0.0.7 does not answer"};
//   smtp.SendMessage(msg);                   // composes when RawMail is empty
//
// RawMail is a cache: once filled it is sent as it stands. Use a fresh
// message per mail (or call FillRawMail again after changing fields).
#include <functional>
#include <string>
#include <vector>

#include "attached_file.h"

namespace corvane {

enum TPriority : unsigned char { prHighest, prHigh, prNormal, prLow, prLowest };
enum TTextEncoding : unsigned char { te8Bit, teBase64 };

class MailMessage {
public:
    TPriority Priority = prNormal;        // X-Priority 1 (highest) to 5 (lowest)
    std::string UserName;                 // display name of the sender
    std::string From;                     // sender address; must hold "@"
    std::string InReplyTo;                // In-Reply-To header when not empty
    std::string ReplyTo;                  // Reply-To header when not empty
    std::string SendTo;                   // recipients, comma-separated
    std::string CC;                       // copy recipients, comma-separated
    std::string BCC;                      // blind copies; never in a header
    std::string Date;                     // Date header text; SmtpClient sets it
    std::string Subject;                  // as typed; encoded only in RawMail
    std::vector<std::string> Text;        // body lines
    std::vector<std::string> ExtraHeaders; // complete header lines, appended as they are
    MailAttachments AttachedFiles;
    std::string CharSet = "ISO-8859-1";
    std::vector<std::string> RawMail;     // the composed message
    TTextEncoding TextEncoding = te8Bit;
    std::string XMailer;                  // X-Mailer text; the header is always written

    // Optional: runs between attachment blocks so a window driving the
    // composition from its own thread stays responsive. Leave empty on a
    // worker thread.
    std::function<void()> ProcessMessages;

    // Composes RawMail afresh (new Message-Id and boundary, attachments
    // encoded again). Throws, leaving RawMail empty:
    //  - EMoxMsgError "\"From\" address not complete." when From has no "@";
    //  - ELineBreakError when a header field (UserName, From, ReplyTo,
    //    InReplyTo, SendTo, CC, BCC, Date, Subject, XMailer, CharSet, an
    //    attachment's name or type) or an extra header holds a line break,
    //    or an extra header begins with ".";
    //  - EFileStreamError when an attachment file cannot be read.
    // Text lines holding line breaks become several lines, and in 8-bit
    // mode every line beginning with "." gets another "." in front.
    void FillRawMail();
    // The same, with `processMessages` instead of ProcessMessages.
    void FillRawMail(const std::function<void()>& processMessages);
};

// Text lines split at every "\r\n", "\r" or "\n".
std::vector<std::string> SplitTextLines(const std::vector<std::string>& lines);

} // namespace corvane
