#pragma once
// The server side of one SMTP session for the fuzz targets: a listener on
// 127.0.0.1 made once per process; each session accepts one connection,
// sends the whole script at once, half-closes and reads what the client
// says until the client closes. Everything stays on loopback.
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "fuzz/fuzz_input.h"

namespace corvane::fuzz {

class ScriptedServer {
public:
    static ScriptedServer& instance() {
        static ScriptedServer server;
        return server;
    }
    std::string port() const { return std::to_string(port_); }

    // Serves `script` to the next connection on a thread of its own, which
    // the destructor of the returned session joins.
    class Session {
    public:
        Session(int listener, std::string script)
            : thread_([listener, script = std::move(script)] { serve(listener, script); }) {}
        ~Session() { thread_.join(); }

    private:
        std::thread thread_;
    };

private:
    ScriptedServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        require(listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::listen(listener_, 16) == 0 &&
                    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0,
                "a loopback listener for the scripted server");
        port_ = ntohs(a.sin_port);
    }

    static void serve(int listener, const std::string& script) {
        // A client that never connects (it refused its settings first) ends
        // the wait after a while instead of hanging the run.
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) return;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        size_t done = 0;
        while (done < script.size()) {
            const ssize_t n = ::send(fd, script.data() + done, script.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        char sink[4096];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        ::close(fd);
    }

    int listener_ = -1;
    unsigned short port_ = 0;

public:
    Session serve(std::string script) { return Session(listener_, std::move(script)); }
};

} // namespace corvane::fuzz
