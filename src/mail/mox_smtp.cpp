#include "mox_smtp.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>

#include "base64_stream.h"
#include "mail_errors.h"
#include "mail_util.h"

namespace corvane {
namespace {

// A reply line longer than this is cut; SMTP allows 512.
constexpr size_t kMaxReplyLine = 4096;
constexpr size_t kReceiveBlock = 1024;

std::string trimControls(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::uint32_t dottedToNetwork(const std::string& s) {
    std::uint32_t parts[4] = {0, 0, 0, 0};
    int i = 0;
    for (char c : s) {
        if (c == '.') ++i;
        else parts[i] = parts[i] * 10 + static_cast<std::uint32_t>(c - '0');
    }
    unsigned char bytes[4] = {static_cast<unsigned char>(parts[0]), static_cast<unsigned char>(parts[1]),
                              static_cast<unsigned char>(parts[2]), static_cast<unsigned char>(parts[3])};
    std::uint32_t address;
    std::memcpy(&address, bytes, 4);
    return address;
}

std::string localHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// (i + 1) * 100 / n to the nearest integer, a half to the even neighbour.
std::uint16_t roundedPercent(size_t done, size_t total) {
    const size_t num = done * 100;
    size_t q = num / total;
    const size_t twiceRest = 2 * (num % total);
    if (twiceRest > total || (twiceRest == total && q % 2 == 1)) ++q;
    return static_cast<std::uint16_t>(q);
}

int replyCodeValue(const std::string& code) {
    if (code.size() != 3) return kNoReplyCode;
    for (char c : code)
        if (c < '0' || c > '9') return kNoReplyCode;
    return std::stoi(code);
}

} // namespace

TMoxSMTP::~TMoxSMTP() { socket_.close(); }

std::string TMoxSMTP::EncodeCredential(const std::string& s) { return base64Encode(s); }

std::string TMoxSMTP::HeloArgument(const std::string& localName, const std::string& host) {
    if (IsDottedAddress(localName)) return "[" + localName + "]";
    if (localName.find('.') == std::string::npos && !IsDottedAddress(host)) return localName + "." + host;
    return localName;
}

std::uint16_t TMoxSMTP::PortNumber(const std::string& text) {
    if (text.empty() || text.size() > 5) return 25;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 25;
        v = v * 10 + (c - '0');
    }
    return v <= 65535 ? static_cast<std::uint16_t>(v) : 25;
}

IoContext TMoxSMTP::context() const {
    IoContext io;
    io.stop = stop_;
    io.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOut);
    io.pump = &ProcessMessages;
    return io;
}

void TMoxSMTP::pump() {
    if (ProcessMessages) ProcessMessages();
    if (stop_.stop_requested() && socket_.isOpen()) socketFailure(IoStatus::Stopped, ECANCELED);
}

void TMoxSMTP::closeSession() {
    received_.clear();
    socket_.close();
    if (connected_) {
        connected_ = false;
        if (OnQuit) OnQuit(*this);
    }
}

void TMoxSMTP::Fail() { Fail(TErrorSource::Client, replyCodeValue(replyCode_), replyText_); }

void TMoxSMTP::Fail(TErrorSource source, int error, const std::string& msg) {
    failed_ = true;
    closeSession();
    if (OnError) OnError(*this, source, error, msg);
}

void TMoxSMTP::socketFailure(IoStatus status, int error) {
    if (status == IoStatus::Stopped) {
        failed_ = true;
        closeSession();
        throw ESmtpStopped();
    }
    std::string text;
    switch (status) {
    case IoStatus::Closed:
        text = "The server closed the connection.";
        error = ECONNRESET;
        break;
    case IoStatus::Timeout:
        text = "No reply from the server within " + std::to_string(TimeOut) + " ms.";
        error = ETIMEDOUT;
        break;
    default:
        if (error == 0) error = EIO;
        text = std::string("Socket error: ") + std::strerror(error) + ".";
        break;
    }
    Fail(TErrorSource::Socket, error, text);
    throw ESocketError(text);
}

std::string TMoxSMTP::ReadReply() {
    const IoContext io = context();
    for (;;) {
        // Complete lines first; only a final line ("250 ..." or a bare
        // code) ends the reply, continuation lines ("250-...") are skipped.
        size_t eol;
        while ((eol = received_.find('\n')) != std::string::npos) {
            std::string line = received_.substr(0, eol + 1);
            received_.erase(0, eol + 1);
            std::string bare = line;
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
            if (bare.size() == 3 || (bare.size() >= 4 && bare[3] == ' ')) {
                replyCode_ = trimControls(bare.substr(0, 3));
                replyText_ = bare.size() > 3 ? trimControls(bare.substr(3, 64)) : std::string();
                if (OnReceiveTextFromSocket) OnReceiveTextFromSocket(*this, line);
                return line;
            }
        }
        if (received_.size() > kMaxReplyLine) received_.resize(kMaxReplyLine);
        pump();
        char block[kReceiveBlock];
        size_t got = 0;
        int error = 0;
        IoStatus status = socket_.receive(block, sizeof block, got, io, error);
        if (status != IoStatus::Ok) socketFailure(status, error);
        received_.append(block, got);
        pump();
    }
}

void TMoxSMTP::SendText(const std::string& s, bool credential) {
    pump();
    int error = 0;
    IoStatus status = socket_.sendAll(s, context(), error);
    if (status != IoStatus::Ok) socketFailure(status, error);
    if (OnSendTextToSocket) OnSendTextToSocket(*this, credential ? std::string("****\r\n") : s);
}

bool TMoxSMTP::Check(const char* expected) {
    if (!failed_ && replyCode_ != expected) failed_ = true;
    return !failed_;
}

void TMoxSMTP::Connect() {
    if (connected_) throw EMoxSMTPError("Already connected.");
    RefuseLineBreak("Host", Host);
    // Sent in base64, so harmless on the wire, but refused like the
    // message's own sender fields so a bad setting shows before any login.
    RefuseLineBreak("UserName", UserName);
    const std::uint16_t port = PortNumber(Port);
    failed_ = false;
    received_.clear();
    if (stop_.stop_requested()) {
        failed_ = true;
        throw ESmtpStopped();
    }

    std::uint32_t address = 0;
    if (IsDottedAddress(Host)) {
        address = dottedToNetwork(Host);
    } else {
        if (OnLookup) OnLookup(*this);
        IoStatus looked = lookupIPv4(Host, context(), address);
        if (looked == IoStatus::Stopped) {
            failed_ = true;
            throw ESmtpStopped();
        }
        if (looked != IoStatus::Ok) {
            failed_ = true;
            return;
        }
    }
    if (OnConnecting) OnConnecting(*this);
    int error = 0;
    if (!socket_.open(address, port, context(), error)) {
        failed_ = true;
        if (error == ECANCELED && stop_.stop_requested()) throw ESmtpStopped();
        return;
    }
    connected_ = true;
    if (OnConnect) OnConnect(*this);

    ReadReply();
    if (!Check("220")) return Fail();

    const std::string argument = HeloArgument(localHostName(), Host);
    if (UserName.empty()) {
        SendText("HELO " + argument + "\r\n");
        ReadReply();
        if (!Check("250")) return Fail();
        return;
    }
    SendText("EHLO " + argument + "\r\n");
    ReadReply();
    if (replyCode_ != "250") {
        SendText("HELO " + argument + "\r\n");
        ReadReply();
        if (!Check("250")) return Fail();
    }
    // Each credential goes out only when the server asks for it (334), so
    // a server that does not take AUTH LOGIN never sees it as a command.
    SendText("AUTH LOGIN\r\n");
    ReadReply();
    if (replyCode_ != "334") return;
    SendText(EncodeCredential(UserName) + "\r\n", true);
    ReadReply();
    if (replyCode_ != "334") return;
    SendText(EncodeCredential(PassWord) + "\r\n", true);
    ReadReply();
}

void TMoxSMTP::progress(std::uint16_t percent) {
    if (OnSendProgress) OnSendProgress(*this, percent);
}

bool TMoxSMTP::SendTransaction(const std::string& fromAddress, const std::vector<std::string>& recipients,
                               const std::vector<std::string>& lines) {
    if (recipients.empty()) return true;
    if (!connected_) return false; // an earlier failure closed the session
    SendText("MAIL FROM:<" + fromAddress + ">\r\n");
    ReadReply();
    if (!Check("250")) return false;
    for (const std::string& r : recipients) {
        SendText("RCPT TO:<" + r + ">\r\n");
        ReadReply();
        if (!Check("250")) return false;
    }
    SendText("DATA\r\n");
    ReadReply();
    if (!Check("354")) return false;

    unsigned threshold = SendProgressStep;
    const size_t total = lines.size();
    for (size_t i = 0; i < total; ++i) {
        try {
            SendText(lines[i] + "\r\n");
        } catch (const ESocketError&) {
            return false; // already failed and closed; only this transaction ends
        }
        lastPercent_ = roundedPercent(i + 1, total);
        if (lastPercent_ >= threshold) {
            progress(lastPercent_);
            threshold += SendProgressStep;
        }
        pump();
    }
    SendText("\r\n.\r\n");
    ReadReply();
    if (!Check("250")) return false;
    SendText("RSET\r\n");
    ReadReply();
    if (!Check("250")) return false;
    progress(100);
    return true;
}

bool TMoxSMTP::SendMessage(TMoxMsg& msg) {
    if (!connected_) throw EMoxSMTPError("Not connected.");
    if (msg.From.empty()) throw EMoxSMTPError("\"From\" field not specified.");
    if (msg.SendTo.empty()) throw EMoxSMTPError("\"SendTo\" field not specified.");
    // Addresses become command arguments: a line break would start a command.
    RefuseLineBreak("From", msg.From);
    RefuseLineBreak("SendTo", msg.SendTo);
    RefuseLineBreak("CC", msg.CC);
    RefuseLineBreak("BCC", msg.BCC);

    msg.Date = FormatMailDate(std::chrono::system_clock::now());
    if (msg.RawMail.empty()) msg.FillRawMail(msg.ProcessMessages ? msg.ProcessMessages : ProcessMessages);
    // A filled RawMail goes out as it stands, so it must not be able to end
    // the data early or carry its own line breaks.
    for (const std::string& line : msg.RawMail) {
        if (HasLineBreak(line)) throw ELineBreakError("A \"RawMail\" line contains a line break.");
        if (line == ".") throw ELineBreakError("A \"RawMail\" line consists of \".\" alone.");
    }

    if (OnBeforeSend) OnBeforeSend(*this);
    const std::string fromAddress = ExtractAddress(msg.From);
    const std::vector<std::string> groups[] = {SplitAddressList(msg.SendTo), SplitAddressList(msg.CC),
                                               SplitAddressList(msg.BCC)};
    for (const auto& group : groups) {
        if (!SendTransaction(fromAddress, group, msg.RawMail) && connected_) Fail();
    }
    if (lastPercent_ < 100) progress(100);
    if (OnAfterSend) OnAfterSend(*this);
    return true;
}

void TMoxSMTP::Quit() {
    if (!connected_) return;
    if (stop_.stop_requested()) {
        failed_ = true;
        closeSession();
        return;
    }
    try {
        SendText("QUIT\r\n");
        ReadReply();
        if (!Check("221")) Fail();
    } catch (...) {
        closeSession();
        throw;
    }
    closeSession();
}

} // namespace corvane
