#include "tcp_probe.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "address.h"
#include "platform/stop_wait.h"

namespace corvane {

bool isSelfConnected(int fd) {
    sockaddr_in self{}, peer{};
    socklen_t a = sizeof self, b = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &a) != 0) return false;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &b) != 0) return false;
    return self.sin_addr.s_addr == peer.sin_addr.s_addr && self.sin_port == peer.sin_port;
}

int connectTcp(unsigned int address, unsigned short port, std::stop_token stop,
               std::chrono::milliseconds timeout, int& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    error = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
        } else {
            short revents = 0;
            switch (waitFd(fd, POLLOUT, timeout, stop, &revents)) {
            case WaitResult::Ready: {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                error = soError;
                break;
            }
            case WaitResult::Timeout: error = ETIMEDOUT; break;
            case WaitResult::Stopped: error = ECANCELED; break;
            case WaitResult::Error: error = errno ? errno : EIO; break;
            }
        }
    }
    if (error == 0 && isSelfConnected(fd)) error = ECONNREFUSED;
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {
std::atomic<int> noSocketError{0};
} // namespace

void noteNoSocket(int error) { noSocketError.store(error, std::memory_order_relaxed); }

int lastNoSocketError() { return noSocketError.load(std::memory_order_relaxed); }

std::string probesNotMadeMessage(int count, const std::string& detail) {
    const int error = lastNoSocketError();
    return std::to_string(count) + " of the probes could not be made" + detail + ": no socket could be opened" +
           (error ? std::string(" (") + std::strerror(error) + ")" : std::string());
}

int probeTcpPort(unsigned int port, const std::string& address, std::stop_token stop,
                 std::chrono::milliseconds timeout) {
    unsigned int addr = 0;
    // A socket is made first in the original; a failure there wins over a bad address.
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (probe < 0) {
        noteNoSocket(errno);
        return kProbeNoSocket;
    }
    ::close(probe);
    if (!parseDotted(trimBlanks(address), addr)) return kProbeBadAddress;
    int error = 0;
    int fd = connectTcp(addr, static_cast<unsigned short>(port & 0xffff), stop, timeout, error);
    if (fd < 0 && (error == EMFILE || error == ENFILE)) {
        noteNoSocket(error);
        return kProbeNoSocket;
    }
    if (fd < 0) return kProbeFailed;
    ::close(fd);
    return kProbeOpen;
}

} // namespace corvane
