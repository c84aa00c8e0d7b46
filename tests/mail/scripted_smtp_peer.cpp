#include "scripted_smtp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {
namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool sendAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

ScriptedSmtpPeer::ScriptedSmtpPeer(std::string greeting, Responder responder)
    : greeting_(std::move(greeting)), responder_(std::move(responder)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("scripted peer: cannot listen");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

ScriptedSmtpPeer::~ScriptedSmtpPeer() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    thread_.join();
    ::close(listenFd_);
}

std::vector<std::string> ScriptedSmtpPeer::lines() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
}

std::vector<std::string> ScriptedSmtpPeer::commands() const {
    std::lock_guard<std::mutex> hold(lock_);
    return commands_;
}

std::vector<std::vector<std::string>> ScriptedSmtpPeer::messages() const {
    std::lock_guard<std::mutex> hold(lock_);
    return messages_;
}

int ScriptedSmtpPeer::connections() const {
    std::lock_guard<std::mutex> hold(lock_);
    return connections_;
}

bool ScriptedSmtpPeer::waitClosed(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, limit, [this] { return closed_; });
}

void ScriptedSmtpPeer::run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_) return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++connections_;
            closed_ = false;
            authStep_ = 0;
            inData_ = false;
        }
        serve(fd);
        ::close(fd);
        {
            std::lock_guard<std::mutex> hold(lock_);
            closed_ = true;
        }
        changed_.notify_all();
    }
}

std::string ScriptedSmtpPeer::defaultReply(const std::string& line) {
    const std::string u = upper(line);
    if (authStep_ == 1) {
        authStep_ = 2;
        return "334 UGFzc3dvcmQ6\r\n";
    }
    if (authStep_ == 2) {
        authStep_ = 0;
        return "235 2.7.0 Authentication successful\r\n";
    }
    if (u.rfind("HELO ", 0) == 0 || u.rfind("EHLO ", 0) == 0) return "250 peer greets you\r\n";
    if (u.rfind("AUTH LOGIN", 0) == 0) {
        authStep_ = 1;
        return "334 VXNlcm5hbWU6\r\n";
    }
    if (u.rfind("MAIL FROM:", 0) == 0) return "250 sender ok\r\n";
    if (u.rfind("RCPT TO:", 0) == 0) return "250 recipient ok\r\n";
    if (u == "DATA") return "354 go ahead\r\n";
    if (u == ".") return "250 queued as 42\r\n";
    if (u == "RSET") return "250 reset\r\n";
    if (u == "QUIT") return "221 bye\r\n";
    return "500 unknown command\r\n";
}

void ScriptedSmtpPeer::serve(int fd) {
    auto sendReply = [&](const std::string& reply) -> bool {
        size_t start = 0;
        for (;;) {
            size_t pause = reply.find("<pause>", start);
            if (!sendAll(fd, reply.substr(start, pause == std::string::npos ? std::string::npos : pause - start)))
                return false;
            if (pause == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            start = pause + 7;
        }
    };
    // A reply ending in "<close>" is sent and then the connection closed.
    auto closesAfter = [](std::string& reply) {
        if (!reply.ends_with(kClose)) return false;
        reply.erase(reply.size() - kClose.size());
        return true;
    };
    std::string greeting = greeting_;
    if (closesAfter(greeting)) {
        sendReply(greeting);
        return;
    }
    if (greeting != kSilent && !sendReply(greeting)) return;

    std::string pending;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_) return;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return; // the client closed
        pending.append(buf, static_cast<size_t>(n));
        size_t eol;
        while ((eol = pending.find("\r\n")) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 2);
            std::string reply;
            {
                std::lock_guard<std::mutex> hold(lock_);
                lines_.push_back(line);
                if (inData_ && line != ".") {
                    messages_.back().push_back(line);
                    continue;
                }
                if (!inData_) commands_.push_back(line);
            }
            std::optional<std::string> custom = responder_ ? responder_(line) : std::nullopt;
            {
                std::lock_guard<std::mutex> hold(lock_);
                reply = custom ? *custom : defaultReply(line);
                if (inData_) inData_ = false; // the "." ends the data
                else if (upper(line) == "DATA" && reply.rfind("354", 0) == 0) {
                    inData_ = true;
                    messages_.emplace_back();
                }
            }
            if (closesAfter(reply)) {
                sendReply(reply);
                return;
            }
            if (reply == kSilent) continue;
            if (!sendReply(reply)) return;
            if (upper(line) == "QUIT" && reply.rfind("221", 0) == 0) return;
        }
    }
}

} // namespace corvane::test
