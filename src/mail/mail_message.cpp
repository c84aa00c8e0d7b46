#include "mail_message.h"

#include <optional>
#include <sstream>

#include "base64_stream.h"
#include "mail_errors.h"
#include "mail_util.h"

namespace corvane {
namespace {

// Subjects up to this many bytes fit one encoded word of the base64 form;
// longer ones are cut into words of kSubjectChunk bytes, one per header
// line, so no line break falls inside a word and no word passes the
// 75 characters an encoded word may have.
constexpr size_t kSubjectOneWord = 56;

std::string encodeThroughStream(const std::string& bytes) {
    std::ostringstream out;
    {
        TBase64EncodingStream encoder(&out);
        encoder.Write(bytes);
    }
    return out.str();
}

// The encoded words of a subject (RFC 2047, "B" encoding).
std::vector<std::string> encodedSubject(const std::string& subject, const std::string& charSet) {
    std::vector<std::string> words;
    const size_t wordChars = charSet.size() < 60 ? 75 - 7 - charSet.size() : 4;
    const size_t piece = std::max<size_t>(wordChars / 4 * 3, 3);
    const size_t chunk = subject.size() <= kSubjectOneWord ? std::max<size_t>(subject.size(), 1) : piece;
    size_t at = 0;
    do {
        std::string text = encodeThroughStream(subject.substr(at, chunk));
        std::erase(text, '\r');
        std::erase(text, '\n');
        words.push_back("=?" + charSet + "?B?" + text + "?=");
        at += chunk;
    } while (at < subject.size());
    return words;
}

// A line of the message may hold at most 998 octets before its CRLF
// (RFC 5322 2.1.1); a standard server refuses longer ones.
constexpr size_t kMaxLine = 998;
// Where a folded header line is cut when it can be (RFC 5322 2.2.3).
constexpr size_t kFoldAt = 78;

// Folds a header line longer than kMaxLine before blanks, so that each
// physical line keeps to kFoldAt octets where a blank allows it; the
// unfolded header is the same text. Nullopt when a piece without blanks
// stays longer than kMaxLine.
std::optional<std::vector<std::string>> folded(const std::string& line) {
    if (line.size() <= kMaxLine) return std::vector<std::string>{line};
    std::vector<std::string> out;
    size_t start = 0;
    while (line.size() - start > kFoldAt) {
        // The last blank within the preferred width, else the first after it.
        size_t cut = line.find_last_of(" \t", start + kFoldAt);
        if (cut == std::string::npos || cut <= start) cut = line.find_first_of(" \t", start + 1);
        if (cut == std::string::npos) break;
        out.push_back(line.substr(start, cut - start));
        start = cut; // the blank opens the continuation line
    }
    out.push_back(line.substr(start));
    for (const std::string& piece : out)
        if (piece.size() > kMaxLine) return std::nullopt;
    return out;
}

bool anyLongerThan(const std::vector<std::string>& lines, size_t limit) {
    for (const std::string& l : lines)
        if (l.size() > limit) return true;
    return false;
}

void checkFields(const MailMessage& m) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"UserName", &m.UserName}, {"From", &m.From},       {"InReplyTo", &m.InReplyTo},
        {"ReplyTo", &m.ReplyTo},   {"SendTo", &m.SendTo},   {"CC", &m.CC},
        {"BCC", &m.BCC},           {"Date", &m.Date},       {"Subject", &m.Subject},
        {"XMailer", &m.XMailer},   {"CharSet", &m.CharSet},
    };
    for (auto& [name, value] : fields) RefuseLineBreak(name, *value);
    for (auto& line : m.ExtraHeaders) {
        RefuseLineBreak("ExtraHeaders", line);
        if (!line.empty() && line[0] == '.')
            throw ELineBreakError("An \"ExtraHeaders\" line begins with \".\".");
    }
    for (size_t i = 0; i < m.AttachedFiles.Count(); ++i) {
        RefuseLineBreak("AttachmentName", m.AttachedFiles.Items(i).AttachmentName);
        RefuseLineBreak("ContentType", m.AttachedFiles.Items(i).ContentType);
    }
}

} // namespace

std::vector<std::string> SplitTextLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        size_t start = 0;
        for (;;) {
            size_t brk = line.find_first_of("\r\n", start);
            if (brk == std::string::npos) {
                out.push_back(line.substr(start));
                break;
            }
            out.push_back(line.substr(start, brk - start));
            start = brk + (line.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
        }
    }
    return out;
}

void MailMessage::FillRawMail() { FillRawMail(ProcessMessages); }

void MailMessage::FillRawMail(const std::function<void()>& processMessages) {
    RawMail.clear();
    checkFields(*this);
    std::vector<std::string> body = SplitTextLines(Text);

    std::vector<std::string> headers;
    // The subject is folded before blanks; one too long to fold becomes
    // encoded words, one per line, which any reader joins again.
    auto appendFolded = [&](std::vector<std::string>& out, const std::string& line) {
        if (auto pieces = folded(line)) {
            out.insert(out.end(), pieces->begin(), pieces->end());
            return;
        }
        std::vector<std::string> words = encodedSubject(Subject, CharSet);
        out.push_back("Subject: " + words[0]);
        for (size_t i = 1; i < words.size(); ++i) out.push_back(" " + words[i]);
    };
    headers.push_back("Message-Id: " + MakeMessageId("a.b.c"));
    headers.push_back("Date: " + Date);
    headers.push_back("X-Priority: " + std::to_string(static_cast<int>(Priority) + 1));
    if (From.find('@') == std::string::npos) throw EMoxMsgError("\"From\" address not complete.");
    // Without a display name the bare address stands as the sender.
    headers.push_back(UserName.empty() ? "From: " + From : "From: \"" + UserName + "\" <" + From + ">");
    if (!InReplyTo.empty()) headers.push_back("In-Reply-To: " + InReplyTo);
    if (!ReplyTo.empty()) headers.push_back("Reply-To: " + ReplyTo);
    headers.push_back("X-Mailer: " + XMailer);
    headers.push_back("To: " + SendTo);
    if (!CC.empty()) headers.push_back("CC: " + CC);
    headers.push_back("MIME-Version: 1.0");

    // A body line beyond the line limit cannot go out as 8-bit text: the
    // whole text is then sent in base64, which keeps every byte.
    const bool base64Text = TextEncoding == teBase64 || anyLongerThan(body, kMaxLine - 1);
    const std::string encodingName = base64Text ? "base64" : "8Bit";
    if (TextEncoding != teBase64 && base64Text) {
        // The subject stays 8-bit text; only the body changes its form.
        std::string whole;
        for (auto& line : body) whole += line + "\r\n";
        body = splitCrlf(encodeThroughStream(whole));
        appendFolded(headers, "Subject: " + Subject);
    } else if (TextEncoding == teBase64) {
        std::vector<std::string> words = encodedSubject(Subject, CharSet);
        headers.push_back("Subject: " + words[0]);
        for (size_t i = 1; i < words.size(); ++i) headers.push_back(" " + words[i]);
        std::string whole;
        for (auto& line : body) whole += line + "\r\n";
        body = splitCrlf(encodeThroughStream(whole));
    } else {
        appendFolded(headers, "Subject: " + Subject);
        for (auto& line : body)
            if (!line.empty() && line[0] == '.') line.insert(0, 1, '.');
    }

    const std::string textType = "Content-Type: text/plain; charset=" + CharSet;
    const std::string textEncoding = "Content-Transfer-Encoding: " + encodingName;
    if (AttachedFiles.Count() == 0) {
        headers.push_back(textType);
        headers.push_back(textEncoding);
    } else {
        const std::string boundary = MakeBoundary();
        const std::string delimiter = "--" + boundary;
        headers.push_back("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"");
        body.insert(body.begin(), {delimiter, textType, textEncoding, ""});
        for (size_t i = 0; i < AttachedFiles.Count(); ++i) {
            MailAttachment& file = AttachedFiles.Items(i);
            file.Encode(processMessages);
            const std::string type = file.ContentType.empty() ? "application/octet-stream" : file.ContentType;
            body.push_back(delimiter);
            body.push_back("Content-Type: " + type + "; name=\"" + file.AttachmentName + "\"");
            body.push_back("Content-Transfer-Encoding: base64");
            body.push_back("Content-Disposition: attachment; filename=\"" + file.AttachmentName + "\"");
            body.push_back("");
            if (processMessages) processMessages();
            body.insert(body.end(), file.EncodedLines.begin(), file.EncodedLines.end());
        }
        body.push_back("");
        body.push_back(delimiter + "--");
        body.push_back("");
    }
    headers.insert(headers.end(), ExtraHeaders.begin(), ExtraHeaders.end());
    // Every other header line keeps to the line limit too: folded before
    // blanks, or refused before anything is sent.
    std::vector<std::string> limited;
    for (const std::string& line : headers) {
        auto pieces = folded(line);
        if (!pieces) throw EMoxMsgError("A header line is longer than 998 octets and has no blank to fold at.");
        limited.insert(limited.end(), pieces->begin(), pieces->end());
    }
    headers = std::move(limited);

    std::vector<std::string> raw = std::move(headers);
    raw.push_back("");
    raw.insert(raw.end(), body.begin(), body.end());
    RawMail = std::move(raw);
}

} // namespace corvane
