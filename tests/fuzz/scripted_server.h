#pragma once
// The server side of one SMTP session for the fuzz targets, without a
// thread of its own: a listener on 127.0.0.1 made once per process. When
// the client's connect has gone through (its OnConnect event), the kernel
// holds the connection in the listener's queue; the session accepts it
// there, sends the whole script at once and half-closes, so the client
// reads the script and then the end. Everything stays on loopback.
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "mail/smtp_client.h"

namespace corvane::fuzz {

class ScriptedSession {
public:
    // Points `client` at the listener and serves `script` once it connects.
    ScriptedSession(SmtpClient& client, std::string script) : script_(std::move(script)) {
        client.Host = "127.0.0.1";
        client.Port = std::to_string(listenerPort());
        client.OnConnect = [this](SmtpClient&) { serve(); };
    }
    ~ScriptedSession() {
        if (fd_ >= 0) ::close(fd_);
    }
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

private:
    static int listener(unsigned short* port = nullptr) {
        static unsigned short bound = 0;
        static const int fd = [] {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof a;
            require(s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(s, 16) == 0 &&
                        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0,
                    "a loopback listener for the scripted server");
            bound = ntohs(a.sin_port);
            return s;
        }();
        if (port) *port = bound;
        return fd;
    }
    static unsigned short listenerPort() {
        unsigned short port = 0;
        listener(&port);
        return port;
    }

    void serve() {
        fd_ = ::accept4(listener(), nullptr, nullptr, SOCK_CLOEXEC);
        require(fd_ >= 0, "the client's connection waits in the listener's queue");
        size_t done = 0;
        while (done < script_.size()) {
            const ssize_t n = ::send(fd_, script_.data() + done, script_.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::shutdown(fd_, SHUT_WR);
    }

    std::string script_;
    int fd_ = -1;
};

} // namespace corvane::fuzz
