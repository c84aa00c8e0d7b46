#include "smtp_client.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>

#include "base64_stream.h"
#include "mail_errors.h"
#include "mail_util.h"
#include "platform/whole_number.h"

namespace corvane {
namespace {

// A reply line longer than this is cut; SMTP allows 512.
constexpr size_t kMaxReplyLine = 4096;
constexpr size_t kReceiveBlock = 1024;
// Lines of one reply kept for the EHLO extensions, and their length.
constexpr size_t kMaxReplyLines = 64;
constexpr size_t kMaxKeptLine = 512;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The words after the code of each reply line ("250-AUTH LOGIN PLAIN").
std::vector<std::string> extensionWords(const std::string& line) {
    std::vector<std::string> words;
    if (line.size() < 4) return words;
    std::string word;
    for (char c : line.substr(4) + " ") {
        if (c == ' ' || c == '=' || c == '\t') {
            if (!word.empty()) words.push_back(upper(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return words;
}

bool hasExtension(const std::vector<std::string>& lines, const char* name) {
    for (const std::string& line : lines) {
        auto words = extensionWords(line);
        if (!words.empty() && words[0] == name) return true;
    }
    return false;
}

// The mechanisms of the "AUTH" (or old "AUTH=") extension lines.
std::vector<std::string> authMechanisms(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        auto words = extensionWords(line);
        if (words.empty() || words[0] != "AUTH") continue;
        out.insert(out.end(), words.begin() + 1, words.end());
    }
    return out;
}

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
    const auto value = parseWhole(code, {.leadingBlanks = false, .trailingBlanks = false, .sign = false, .maxDigits = 3});
    return value ? static_cast<int>(*value) : kNoReplyCode;
}

} // namespace

SmtpClient::~SmtpClient() { socket_.close(); }

std::string SmtpClient::EncodeCredential(const std::string& s) { return base64Encode(s); }

std::string SmtpClient::HeloArgument(const std::string& localName, const std::string& host) {
    if (IsDottedAddress(localName)) return "[" + localName + "]";
    // A server given by address lends no domain to the local name.
    if (localName.find('.') == std::string::npos && !IsDottedAddress(host) && Ipv6LiteralText(host).empty())
        return localName + "." + host;
    return localName;
}

std::uint16_t SmtpClient::PortNumber(const std::string& text) {
    if (text.empty() || text.size() > 5) return 25;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 25;
        v = v * 10 + (c - '0');
    }
    return v <= 65535 ? static_cast<std::uint16_t>(v) : 25;
}

IoContext SmtpClient::context() const {
    IoContext io;
    io.stop = stop_;
    io.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOut);
    io.pump = &ProcessMessages;
    return io;
}

void SmtpClient::pump() {
    if (ProcessMessages) ProcessMessages();
    if (stop_.stop_requested() && socket_.isOpen()) socketFailure(IoStatus::Stopped, ECANCELED);
}

void SmtpClient::closeSession() {
    received_.clear();
    socket_.close();
    if (connected_) {
        connected_ = false;
        if (OnQuit) OnQuit(*this);
    }
}

void SmtpClient::Fail() { Fail(SmtpErrorSource::Client, replyCodeValue(replyCode_), replyText_); }

void SmtpClient::Fail(SmtpErrorSource source, int error, const std::string& msg) {
    failed_ = true;
    closeSession();
    if (OnError) OnError(*this, source, error, msg);
}

void SmtpClient::FailWith(const std::string& why) {
    errorText_ = why;
    Fail(SmtpErrorSource::Socket, EPROTO, why);
}

void SmtpClient::socketFailure(IoStatus status, int error) {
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
    errorText_ = text;
    Fail(SmtpErrorSource::Socket, error, text);
    throw ESocketError(text);
}

std::string SmtpClient::ReadReply() {
    // One deadline for the whole reply, however it arrives.
    const IoContext io = context();
    replyLines_.clear();
    for (;;) {
        // Complete lines first; only a final line ("250 ..." or a bare
        // code) ends the reply, continuation lines ("250-...") are kept
        // (up to a bound) for the EHLO extensions.
        size_t eol;
        while ((eol = received_.find('\n')) != std::string::npos) {
            std::string line = received_.substr(0, eol + 1);
            received_.erase(0, eol + 1);
            std::string bare = line;
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
            if (replyLines_.size() < kMaxReplyLines) replyLines_.push_back(bare.substr(0, kMaxKeptLine));
            if (bare.size() == 3 || (bare.size() >= 4 && bare[3] == ' ')) {
                replyCode_ = trimControls(bare.substr(0, 3));
                replyText_ = bare.size() > 3 ? trimControls(bare.substr(3, 64)) : std::string();
                if (OnReceiveTextFromSocket) OnReceiveTextFromSocket(*this, line);
                return line;
            }
        }
        if (received_.size() > kMaxReplyLine) received_.resize(kMaxReplyLine);
        // A server that never stops sending never makes a read wait, so the
        // deadline is checked here too, not only while waiting.
        if (std::chrono::steady_clock::now() >= io.deadline) socketFailure(IoStatus::Timeout, ETIMEDOUT);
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

void SmtpClient::SendText(const std::string& s, const char* shown) {
    pump();
    int error = 0;
    IoStatus status = socket_.sendAll(s, context(), error);
    if (status != IoStatus::Ok) socketFailure(status, error);
    if (OnSendTextToSocket) OnSendTextToSocket(*this, shown ? std::string(shown) : s);
}

bool SmtpClient::Check(const char* expected) {
    if (!failed_ && replyCode_ != expected) failed_ = true;
    return !failed_;
}

bool SmtpClient::StartTls() {
    int error = 0;
    std::string why;
    IoStatus status = socket_.startTls(Host, context(), error, why);
    if (status == IoStatus::Ok) return true;
    if (status == IoStatus::Stopped) socketFailure(status, error);
    if (status == IoStatus::Timeout) why = "no TLS handshake within " + std::to_string(TimeOut) + " ms";
    else if (why.empty()) why = status == IoStatus::Closed ? "the server closed the connection" : std::strerror(error);
    FailWith("No secure connection to " + Host + ": " + why + ".");
    return false;
}

void SmtpClient::Connect() {
    if (connected_) throw EMoxSMTPError("Already connected.");
    RefuseLineBreak("Host", Host);
    // Sent in base64, so harmless on the wire, but refused like the
    // message's own sender fields so a bad setting shows before any login.
    RefuseLineBreak("UserName", UserName);
    const std::uint16_t port = PortNumber(Port);
    failed_ = false;
    errorText_.clear();
    received_.clear();
    extensions_.clear();
    if (stop_.stop_requested()) {
        failed_ = true;
        throw ESmtpStopped();
    }

    std::vector<NetAddress> addresses;
    if (IsDottedAddress(Host)) {
        addresses.push_back(NetAddress::ipv4(dottedToNetwork(Host)));
    } else if (auto literal = NetAddress::parse(Host); literal && literal->family == AddressFamily::IPv6) {
        addresses.push_back(std::move(*literal));
    } else {
        if (OnLookup) OnLookup(*this);
        IoStatus looked = lookupAddresses(Host, context(), addresses);
        if (looked == IoStatus::Stopped) {
            failed_ = true;
            throw ESmtpStopped();
        }
        if (looked != IoStatus::Ok) {
            failed_ = true;
            errorText_ = "Cannot find the mail server " + Host + ".";
            return;
        }
    }
    if (OnConnecting) OnConnecting(*this);
    // A name's addresses in order, all within the session's one deadline:
    // a failed connect goes on to the next; the last failure is told.
    int error = 0;
    bool opened = false;
    for (const NetAddress& address : addresses) {
        opened = socket_.open(address, port, context(), error);
        if (opened || (error == ECANCELED && stop_.stop_requested())) break;
    }
    if (!opened) {
        failed_ = true;
        if (error == ECANCELED && stop_.stop_requested()) throw ESmtpStopped();
        errorText_ = "Cannot connect to " + Host + " port " + std::to_string(port) + ": " + std::strerror(error) + ".";
        return;
    }
    connected_ = true;
    if (OnConnect) OnConnect(*this);
    if (Security == SmtpSecurity::Tls && !StartTls()) return;

    ReadReply();
    if (!Check("220")) return Fail();

    const std::string argument = HeloArgument(localHostName(), Host);
    if (UserName.empty() && Security != SmtpSecurity::StartTls) {
        SendText("HELO " + argument + "\r\n");
        ReadReply();
        if (!Check("250")) return Fail();
        return;
    }
    SendText("EHLO " + argument + "\r\n");
    ReadReply();
    if (Security == SmtpSecurity::StartTls) {
        if (!Check("250")) return Fail();
        if (!hasExtension(replyLines_, "STARTTLS"))
            return FailWith("The server " + Host + " does not offer STARTTLS; nothing was sent.");
        SendText("STARTTLS\r\n");
        ReadReply();
        if (!Check("220")) return Fail();
        // Bytes that came with the answer were sent before the handshake
        // and could pose as answers of the secure session.
        if (!received_.empty())
            return FailWith("The server " + Host + " sent data ahead of the TLS handshake; nothing was sent.");
        if (!StartTls()) return;
        SendText("EHLO " + argument + "\r\n");
        ReadReply();
        if (!Check("250")) return Fail();
    } else if (replyCode_ != "250") {
        SendText("HELO " + argument + "\r\n");
        ReadReply();
        if (!Check("250")) return Fail();
        replyLines_.clear(); // HELO offers no extensions
    }
    extensions_ = replyLines_;
    if (!UserName.empty()) Login();
}

void SmtpClient::Login() {
    // The login's replies are not checked: a server without AUTH may still
    // take the mail, and a refused login shows at MAIL FROM.
    const std::vector<std::string> mechanisms = authMechanisms(extensions_);
    auto offers = [&](const char* m) {
        for (const std::string& x : mechanisms)
            if (x == m) return true;
        return false;
    };
    if (offers("PLAIN") && !offers("LOGIN")) {
        const std::string plain = std::string(1, '\0') + UserName + std::string(1, '\0') + PassWord;
        SendText("AUTH PLAIN " + EncodeCredential(plain) + "\r\n", "AUTH PLAIN ****\r\n");
        ReadReply();
        return;
    }
    // Each credential goes out only when the server asks for it (334), so
    // a server that does not take AUTH LOGIN never sees it as a command.
    SendText("AUTH LOGIN\r\n");
    ReadReply();
    if (replyCode_ != "334") return;
    SendText(EncodeCredential(UserName) + "\r\n", "****\r\n");
    ReadReply();
    if (replyCode_ != "334") return;
    SendText(EncodeCredential(PassWord) + "\r\n", "****\r\n");
    ReadReply();
}

void SmtpClient::progress(std::uint16_t percent) {
    if (OnSendProgress) OnSendProgress(*this, percent);
}

bool SmtpClient::SendTransaction(const std::string& fromAddress, const std::vector<std::string>& recipients,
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

bool SmtpClient::SendMessage(MailMessage& msg) {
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

    const std::string fromAddress = ExtractAddress(msg.From);
    const std::vector<std::string> groups[] = {SplitAddressList(msg.SendTo), SplitAddressList(msg.CC),
                                               SplitAddressList(msg.BCC)};
    RefuseBadAddress("From", fromAddress);
    const char* names[] = {"SendTo", "CC", "BCC"};
    for (int g = 0; g < 3; ++g)
        for (const std::string& r : groups[g]) RefuseBadAddress(names[g], r);
    if (OnBeforeSend) OnBeforeSend(*this);
    for (const auto& group : groups) {
        if (!SendTransaction(fromAddress, group, msg.RawMail) && connected_) Fail();
    }
    if (lastPercent_ < 100) progress(100);
    if (OnAfterSend) OnAfterSend(*this);
    return true;
}

void SmtpClient::Quit() {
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
